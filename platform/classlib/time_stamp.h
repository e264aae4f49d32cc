// The class library's timestamp: a date-time split into a day number (0001-01-01 is day 1) and
// the milliseconds of the day, and its millisecond count.
#pragma once

#include <cstdint>

#include "platform/classlib/date_time.h"

namespace classlib {

struct TTimeStamp {
  std::int32_t Time = 0;  // milliseconds since midnight
  std::int32_t Date = 0;  // days since 0001-01-01, plus 1
};

// Raises EConvertError when the value is not a finite date-time whose day number fits.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(const TTimeStamp& stamp);

// Date * milliseconds per day + Time.
double TimeStampToMSecs(const TTimeStamp& stamp);
// Raises EConvertError for a count that is not finite, is not positive or has no 32-bit day.
TTimeStamp MSecsToTimeStamp(double msecs);

}  // namespace classlib
