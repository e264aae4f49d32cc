/*
 * Splits a date-time, whose whole part counts days, into a day number and milliseconds, and joins
 * the two again. Both functions that build a stamp round to the nearest millisecond and carry a
 * full day into Date, so Time stays below kMSecsPerDay.
 */
#include "platform/classlib/time_stamp.h"

#include <cmath>
#include <limits>

#include "platform/classlib/convert_error.h"

namespace classlib {

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  CheckDateTimeRange(value);
  // Truncation is toward zero and the fraction's sign is dropped, so -1.25 is day -1 at 06:00.
  const double whole = std::trunc(value);
  TTimeStamp stamp;
  stamp.Date = static_cast<std::int32_t>(whole) + kDateDelta;
  std::int64_t ms = std::llround(std::fabs(value - whole) * kMSecsPerDay);
  // A fraction that rounds to a whole day is midnight of the next day.
  if (ms >= kMSecsPerDay) {
    ms = 0;
    ++stamp.Date;
  }
  stamp.Time = static_cast<std::int32_t>(ms);
  return stamp;
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
  const double days = static_cast<double>(stamp.Date) - kDateDelta;
  const double fraction = static_cast<double>(stamp.Time) / kMSecsPerDay;
  // Before day zero the fraction is subtracted, mirroring the split: day -1 at 06:00 gives -1.25
  // again.
  return days < 0 ? days - fraction : days + fraction;
}

double TimeStampToMSecs(const TTimeStamp& stamp) {
  return static_cast<double>(stamp.Date) * kMSecsPerDay + stamp.Time;
}

TTimeStamp MSecsToTimeStamp(double msecs) {
  // The quotient stays below the 32-bit maximum, so neither the cast nor the carry can overflow.
  if (!std::isfinite(msecs) || msecs <= 0 ||
      msecs / kMSecsPerDay >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    throw EConvertError("Invalid timestamp");
  }
  TTimeStamp stamp;
  stamp.Date = static_cast<std::int32_t>(std::trunc(msecs / kMSecsPerDay));
  stamp.Time = static_cast<std::int32_t>(std::llround(msecs - static_cast<double>(stamp.Date) *
                                                                  kMSecsPerDay));
  if (stamp.Time >= kMSecsPerDay) {
    stamp.Time -= kMSecsPerDay;
    ++stamp.Date;
  }
  return stamp;
}

}  // namespace classlib
