#include "dbengine/core/values/date_time_value_parse.h"

#include <string>

#include "dbengine/core/values/sql_literals.h"
#include "dbengine/core/values/stored_date_time.h"
#include "dbengine/core/values/value_text.h"
#include "platform/classlib/convert_error.h"

namespace dbe {

bool ParseDateTimeValue(std::span<std::uint8_t> buffer, TFieldDataType type) {
  if (!IsDateTimeType(type)) return true;
  const std::string text(ValueText(buffer));
  const std::size_t stored_size = type == kDataTypeTimestamp ? 8 : 4;
  if (buffer.size() < stored_size) return false;
  // A literal that does not parse stores date-time 0; callers that try another type next work
  // on a copy of the text.
  classlib::TDateTime value = 0;
  try {
    value = type == kDataTypeDate   ? SQLStrToDate(text)
            : type == kDataTypeTime ? SQLStrToTime(text)
                                    : SQLStrToDateTime(text);
  } catch (const classlib::EConvertError&) {
    StoreDateTimeValue(buffer, type, 0);
    return false;
  }
  StoreDateTimeValue(buffer, type, value);
  return true;
}

}  // namespace dbe
