/*
 * Every difference starts from one signed count of milliseconds, which is divided by the length of
 * the unit. Integer division drops the remainder, so 23 hours 59 minutes is 0 days in either
 * direction. The weekday test and the current year work on decoded calendar dates instead.
 */
#include "dbengine/core/values/date_time_differences.h"

#include "platform/classlib/time_stamp.h"

namespace dbe {

using classlib::TDateTime;

namespace {

// Widened to 64 bits before multiplying: 25 days are already 2,160,000,000 ms, more than an int32
// holds.
std::int64_t MillisecondsBetween(TDateTime later, TDateTime earlier) {
  const classlib::TTimeStamp a = classlib::DateTimeToTimeStamp(later);
  const classlib::TTimeStamp b = classlib::DateTimeToTimeStamp(earlier);
  return (std::int64_t{a.Date} - b.Date) * classlib::kMSecsPerDay + (std::int64_t{a.Time} - b.Time);
}

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr std::int64_t kMsPerHour = 60 * kMsPerMinute;
constexpr std::int64_t kMsPerDay = 24 * kMsPerHour;
constexpr std::int64_t kMsPerWeek = 7 * kMsPerDay;

}  // namespace

std::int64_t SecondsBetween(TDateTime later, TDateTime earlier) {
  return MillisecondsBetween(later, earlier) / kMsPerSecond;
}

std::int64_t MinutesBetween(TDateTime later, TDateTime earlier) {
  return MillisecondsBetween(later, earlier) / kMsPerMinute;
}

std::int64_t HoursBetween(TDateTime later, TDateTime earlier) {
  return MillisecondsBetween(later, earlier) / kMsPerHour;
}

std::int64_t DaysBetween(TDateTime later, TDateTime earlier) {
  return MillisecondsBetween(later, earlier) / kMsPerDay;
}

std::int64_t WeeksBetween(TDateTime later, TDateTime earlier) {
  return MillisecondsBetween(later, earlier) / kMsPerWeek;
}

bool MonthHasWeekdayOccurrence(int occurrence, int weekday, TDateTime date) {
  if (occurrence < kFirstOccurrence || occurrence > kLastOccurrence || weekday < 1 ||
      weekday > 7 || classlib::DayOfWeek(date) != weekday) {
    return false;
  }
  int year = 0, month = 0, day = 0;
  classlib::DecodeDate(date, year, month, day);
  if (year == 0) return false;
  // In a 30-day month day 24 is a last occurrence (31 > 30) and day 23 is not. Day 24 also counts
  // as the fourth.
  if (occurrence == kLastOccurrence) return day + 7 > classlib::DaysInAMonth(year, month);
  // Days 1 to 7 give 0, 8 to 14 give 1; day 15 gives 2, which matches kThirdOccurrence (34 - 32).
  return (day - 1) / 7 == occurrence - kFirstOccurrence;
}

int CurrentYear() {
  int year = 0, month = 0, day = 0;
  classlib::DecodeDate(classlib::Date(), year, month, day);
  return year;
}

}  // namespace dbe
