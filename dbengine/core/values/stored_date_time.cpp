/*
 * Converts between date-time values and the stored day number, milliseconds and timestamp by way
 * of the class library's TTimeStamp, which splits a value into a day and the milliseconds within
 * it. StoreDateTimeValue picks the form by field type and writes it little-endian.
 */
#include "dbengine/core/values/stored_date_time.h"

#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/time_stamp.h"

namespace dbe {

using classlib::TDateTime;
using classlib::TTimeStamp;

std::int32_t DateToDayNumber(TDateTime date) { return classlib::DateTimeToTimeStamp(date).Date; }

std::int32_t TimeToMilliseconds(TDateTime time) {
  return classlib::DateTimeToTimeStamp(time).Time;
}

double DateTimeToTimestampMs(TDateTime value) {
  return classlib::TimeStampToMSecs(classlib::DateTimeToTimeStamp(value));
}

TDateTime DayNumberToDate(std::int32_t day_number) {
  // The first member is the time, so 0 here means midnight of that day.
  return classlib::TimeStampToDateTime(TTimeStamp{0, day_number});
}

TDateTime MillisecondsToTime(std::int32_t milliseconds) {
  // The cast makes this a floating-point division: 43200000 gives 0.5, which is noon.
  return static_cast<double>(milliseconds) / classlib::kMSecsPerDay;
}

TDateTime TimestampMsToDateTime(double timestamp_ms) {
  return classlib::TimeStampToDateTime(classlib::MSecsToTimeStamp(timestamp_ms));
}

bool IsDateTimeType(TFieldDataType data_type) {
  return data_type == kDataTypeDate || data_type == kDataTypeTime ||
         data_type == kDataTypeTimestamp;
}

void StoreDateTimeValue(std::span<std::uint8_t> buffer, TFieldDataType data_type,
                        TDateTime value) {
  switch (data_type) {
    case kDataTypeDate:
      // Only the day part is kept; the time of day is dropped.
      WriteInt32LE(DateToDayNumber(value), buffer);
      break;
    case kDataTypeTime:
      WriteInt32LE(TimeToMilliseconds(value), buffer);
      break;
    default:
      WriteDoubleLE(DateTimeToTimestampMs(value), buffer);
      break;
  }
}

}  // namespace dbe
