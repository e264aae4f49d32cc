/*
 * Turns the text of a date, time or timestamp value into its stored binary form within the same
 * buffer, reporting bad text or too small a buffer as false.
 */
#include "dbengine/core/date_time_value_parse.h"

#include <string>

#include "dbengine/core/sql_literals.h"
#include "dbengine/core/stored_date_time.h"
#include "dbengine/core/value_bytes.h"
#include "dbengine/core/value_text.h"
#include "platform/classlib/convert_error.h"

namespace dbe {

bool ParseDateTimeValue(std::span<std::uint8_t> buffer, TFieldDataType type) {
  // Other types need no conversion here and succeed with the buffer untouched.
  if (type != kDataTypeDate && type != kDataTypeTime && type != kDataTypeTimestamp) return true;
  const std::string text(ValueText(buffer));
  // A timestamp is written as an 8-byte double, the others as a 4-byte integer, so a 6-byte buffer
  // fails only for a timestamp.
  const std::size_t stored_size = type == kDataTypeTimestamp ? 8 : 4;
  if (buffer.size() < stored_size) return false;
  // Everything is computed before the first byte is written: a failure keeps the text.
  try {
    switch (type) {
      case kDataTypeDate:
        WriteInt32LE(DateToDayNumber(SQLStrToDate(text)), buffer);
        break;
      case kDataTypeTime:
        WriteInt32LE(TimeToMilliseconds(SQLStrToTime(text)), buffer);
        break;
      default:
        WriteDoubleLE(DateTimeToTimestampMs(SQLStrToDateTime(text)), buffer);
        break;
    }
  } catch (const classlib::EConvertError&) {
    return false;
  }
  return true;
}

}  // namespace dbe
