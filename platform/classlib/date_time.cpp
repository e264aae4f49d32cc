/*
 * Converts between calendar parts and a double that counts days, with the time of day as the
 * fraction. Dates go through an integer day count based on 1970, which is shifted to the
 * 1899-12-30 base; times go through whole milliseconds. The Try functions do the checking and the
 * Encode functions turn their false into EConvertError. Decoding does not raise: a day outside the
 * supported years gives zero parts. Before day zero the sign belongs to the day alone, which
 * shapes both DecodeTime and ComposeDateTime.
 */
#include "platform/classlib/date_time.h"

#include <cmath>
#include <limits>

#include "platform/classlib/convert_error.h"
#include "platform/os/clock.h"

namespace classlib {

namespace {

// 1899-12-30 counted from 1970-01-01.
constexpr std::int64_t kUnixDayOfDateZero = -25569;

// Proleptic Gregorian calendar; day 0 is 1970-01-01.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // keeps the month offsets below the same in every year.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years of 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01.
  // For 1970-01-01 the shifted year is 1969: era 4, doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, again with years starting in March. Day 0 gives era 4, year of era
// 369, day of year 306 and month index 10, which is January 1; adding back the year shift gives
// 1970.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// First and last day of years 1..9999 as date-time days.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958465.0;

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  // DaysInAMonth is 0 for a month outside 1..12, so the day test rejects a bad month as well.
  if (year < 1 || year > 9999 || day < 1 || day > DaysInAMonth(year, month)) return false;
  date = static_cast<double>(DaysFromCivil(year, month, day) - kUnixDayOfDateZero);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& time) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 ||
      millisecond < 0 || millisecond >= 1000) {
    return false;
  }
  // The largest result is 86399999, which fits in 32 bits. 06:00 is 21600000 ms, or 0.25 of a day.
  const std::int32_t ms = ((hour * 60 + minute) * 60 + second) * 1000 + millisecond;
  time = static_cast<double>(ms) / kMSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime date = 0;
  if (!TryEncodeDate(year, month, day, date)) throw EConvertError("Invalid argument to date encode");
  return date;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  TDateTime time = 0;
  if (!TryEncodeTime(hour, minute, second, millisecond, time)) {
    throw EConvertError("Invalid argument to time encode");
  }
  return time;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  const double whole = std::trunc(date);
  // Written as a negated range so that NaN, which fails both comparisons, also takes this branch
  // and is not cast to an integer.
  if (!(whole >= kFirstDay && whole <= kLastDay)) {
    year = month = day = 0;
    return;
  }
  CivilFromDays(static_cast<std::int64_t>(whole) + kUnixDayOfDateZero, year, month, day);
}

void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& millisecond) {
  // Dropping the sign makes the fraction count forward on both sides of zero: -1.25 gives 0.25,
  // which is 06:00. An infinite value yields NaN here and is treated as midnight.
  double fraction = std::fabs(time - std::trunc(time));
  if (!std::isfinite(fraction)) fraction = 0;
  std::int64_t ms = std::llround(fraction * kMSecsPerDay);
  if (ms >= kMSecsPerDay) ms = kMSecsPerDay - 1;  // a fraction a hair below a whole day
  millisecond = static_cast<int>(ms % 1000);
  second = static_cast<int>(ms / 1000 % 60);
  minute = static_cast<int>(ms / 60000 % 60);
  hour = static_cast<int>(ms / 3600000);
}

// For a negative day the time is subtracted to move away from zero: day -1 with 0.25 gives -1.25,
// while a plain sum would give -0.75, a time on day 0.
TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  return date < 0 ? date - time : date + time;
}

void CheckDateTimeRange(TDateTime value) {
  const double day_number = std::trunc(value) + kDateDelta;
  if (!std::isfinite(value) || day_number < 0.0 ||
      day_number >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    throw EConvertError("Invalid date-time value");
  }
}

int DayOfWeek(TDateTime date) {
  CheckDateTimeRange(date);
  // 1899-12-30 was a Saturday.
  const std::int64_t day = static_cast<std::int64_t>(std::trunc(date));
  // The second modulo lifts negative remainders: day 0 gives 7 (Saturday), day -1 gives 6, and day
  // -8 gives (-2 + 7) % 7 + 1 = 6 as well.
  return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

TDateTime Now() {
  // Date and time come from one clock reading, so they cannot fall on different sides of midnight.
  const os::LocalDateTime now = os::LocalNow();
  TDateTime date = 0;
  TDateTime time = 0;
  TryEncodeDate(now.year, now.month, now.day, date);
  TryEncodeTime(now.hour, now.minute, now.second, now.millisecond, time);
  return date + time;
}

TDateTime Date() { return std::trunc(Now()); }

}  // namespace classlib
