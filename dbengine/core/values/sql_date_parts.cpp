#include "dbengine/core/values/sql_date_parts.h"

#include <cmath>

namespace dbe {

using classlib::TDateTime;

namespace {

constexpr std::int64_t kMSecsPerYear = 365LL * 86400000;
constexpr std::int64_t kWideMSecsPerDay = 86400000;
constexpr std::int64_t kMSecsPerHour = 3600000;
constexpr std::int64_t kMSecsPerMinute = 60000;
constexpr std::int64_t kMSecsPerSecond = 1000;

// Days since 1899-12-30 of 1970-01-01.
constexpr std::int64_t kDateZeroToUnixDays = 25569;

// The day of a date-time value (the fraction counts forward from midnight on both sides of day
// 0, so truncation gives the day). Values far outside the calendar are pinned so that the
// integer arithmetic below stays defined; their parts mean nothing.
std::int64_t DayOf(TDateTime date) {
  constexpr double kLimit = 1e9;
  if (!std::isfinite(date)) return 0;
  if (date > kLimit) return static_cast<std::int64_t>(kLimit);
  if (date < -kLimit) return static_cast<std::int64_t>(-kLimit);
  return static_cast<std::int64_t>(std::trunc(date));
}

// Proleptic Gregorian calendar on date-time days, for any year (the neighbours of years 1 and
// 9999 take part in week numbering).
std::int64_t DayOfJanuaryFirst(std::int64_t year) {
  const std::int64_t y = year - 1;  // January and February count with the year before
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = 306;  // March 1 to January 1
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + kDateZeroToUnixDays;
}

std::int64_t YearOfDay(std::int64_t day) {
  std::int64_t z = day - kDateZeroToUnixDays + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  return yoe + era * 400 + (mp >= 10 ? 1 : 0);
}

// Monday 1 .. Sunday 7; day 0 (1899-12-30) was a Saturday.
int IsoDayOfDay(std::int64_t day) {
  const std::int64_t from_monday = ((day + 5) % 7 + 7) % 7;
  return static_cast<int>(from_monday) + 1;
}

std::int64_t IsoWeekStartDay(std::int64_t year) {
  const std::int64_t january_first = DayOfJanuaryFirst(year);
  const std::int64_t monday = january_first + (8 - IsoDayOfDay(january_first)) % 7;
  return monday <= january_first + 3 ? monday : monday - 7;
}

}  // namespace

int IsoDayOfWeek(TDateTime date) { return IsoDayOfDay(DayOf(date)); }

int DayOfYear(TDateTime date) {
  const std::int64_t day = DayOf(date);
  return static_cast<int>(day - DayOfJanuaryFirst(YearOfDay(day)) + 1);
}

TDateTime IsoWeekStart(int year) { return static_cast<double>(IsoWeekStartDay(year)); }

int IsoWeekOfYear(TDateTime date) {
  const std::int64_t day = DayOf(date);
  const std::int64_t year = YearOfDay(day);
  std::int64_t start = IsoWeekStartDay(year + 1);
  if (start > day) start = IsoWeekStartDay(year);
  if (start > day) start = IsoWeekStartDay(year - 1);
  const std::int64_t d = day - start + 1;
  return static_cast<int>(d / 7 + (d % 7 != 0 ? 1 : 0));
}

std::int64_t YearsFromMSecs(std::int64_t ms) { return ms / kMSecsPerYear; }

std::int64_t DaysFromMSecs(std::int64_t ms) { return ms % kMSecsPerYear / kWideMSecsPerDay; }

std::int64_t HoursFromMSecs(std::int64_t ms) { return ms % kWideMSecsPerDay / kMSecsPerHour; }

std::int64_t MinutesFromMSecs(std::int64_t ms) { return ms % kMSecsPerHour / kMSecsPerMinute; }

std::int64_t SecondsFromMSecs(std::int64_t ms) {
  return ms % kMSecsPerMinute / kMSecsPerSecond;
}

std::int64_t MSecsFromMSecs(std::int64_t ms) { return ms % kMSecsPerSecond; }

}  // namespace dbe
