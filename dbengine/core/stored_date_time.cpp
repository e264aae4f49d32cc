/*
 * Converts between date-time values and their stored forms (day number, milliseconds of a day,
 * combined millisecond count), going through the class library's time stamp except where a plain
 * division is enough.
 */
#include "dbengine/core/stored_date_time.h"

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
  return classlib::TimeStampToDateTime(TTimeStamp{0, day_number});
}

// The result is a fraction of a day: 43200000 ms give 0.5. The cast to double makes sure the
// division keeps that fraction.
TDateTime MillisecondsToTime(std::int32_t milliseconds) {
  return static_cast<double>(milliseconds) / classlib::kMSecsPerDay;
}

TDateTime TimestampMsToDateTime(double timestamp_ms) {
  return classlib::TimeStampToDateTime(classlib::MSecsToTimeStamp(timestamp_ms));
}

}  // namespace dbe
