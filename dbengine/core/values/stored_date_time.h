// The engine's stored date and time forms and the class library's date-time values:
//   date       int32 day number, 0001-01-01 is day 1
//   time       int32 milliseconds of the day
//   timestamp  double milliseconds: day number x 86400000 + milliseconds of the day
#pragma once

#include <cstdint>
#include <span>

#include "dbengine/core/values/field_data_type.h"
#include "platform/classlib/date_time.h"

namespace dbe {

// The conversions from date-time values raise classlib::EConvertError for a value that is not
// finite or whose day number does not fit.
std::int32_t DateToDayNumber(classlib::TDateTime date);
std::int32_t TimeToMilliseconds(classlib::TDateTime time);
double DateTimeToTimestampMs(classlib::TDateTime value);

classlib::TDateTime DayNumberToDate(std::int32_t day_number);
// The time of day on 1899-12-30 (a plain day fraction).
classlib::TDateTime MillisecondsToTime(std::int32_t milliseconds);
// Raises classlib::EConvertError for a count that is not positive or not finite.
classlib::TDateTime TimestampMsToDateTime(double timestamp_ms);

// True for the date, time and timestamp types.
bool IsDateTimeType(TFieldDataType data_type);

// The value in the stored form of a date, time or timestamp (any other type is taken as
// timestamp) over the buffer's start. Raises classlib::EConvertError as the conversions above,
// std::out_of_range for a buffer too short for the form.
void StoreDateTimeValue(std::span<std::uint8_t> buffer, TFieldDataType data_type,
                        classlib::TDateTime value);

}  // namespace dbe
