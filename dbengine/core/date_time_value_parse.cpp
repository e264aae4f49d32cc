#include "dbengine/core/date_time_value_parse.h"

#include <string>

#include "dbengine/core/sql_literals.h"
#include "dbengine/core/stored_date_time.h"
#include "dbengine/core/value_bytes.h"
#include "dbengine/core/value_text.h"
#include "platform/classlib/convert_error.h"

namespace dbe {

bool ParseDateTimeValue(std::span<std::uint8_t> buffer, TFieldDataType type) {
  if (type != kDataTypeDate && type != kDataTypeTime && type != kDataTypeTimestamp) return true;
  const std::string text(ValueText(buffer));
  const std::size_t stored_size = type == kDataTypeTimestamp ? 8 : 4;
  if (buffer.size() < stored_size) return false;
  // A literal that does not parse stores date-time 0; callers that try another type next work
  // on a copy of the text.
  auto store = [&](classlib::TDateTime value) {
    switch (type) {
      case kDataTypeDate:
        WriteInt32LE(DateToDayNumber(value), buffer);
        break;
      case kDataTypeTime:
        WriteInt32LE(TimeToMilliseconds(value), buffer);
        break;
      default:
        WriteDoubleLE(DateTimeToTimestampMs(value), buffer);
        break;
    }
  };
  classlib::TDateTime value = 0;
  try {
    value = type == kDataTypeDate   ? SQLStrToDate(text)
            : type == kDataTypeTime ? SQLStrToTime(text)
                                    : SQLStrToDateTime(text);
  } catch (const classlib::EConvertError&) {
    store(0);
    return false;
  }
  store(value);
  return true;
}

}  // namespace dbe
