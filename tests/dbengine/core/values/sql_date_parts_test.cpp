/*
 * Checks how a date, held as a double of days with the time of day as its fraction, is split into
 * ISO weekday, day of the year and ISO week, and how a count of milliseconds is split into years
 * down to milliseconds. EncodeDate supplies the dates, and day 0 is 1899-12-30. The week tests
 * build on IsoWeekStart, the Monday from which IsoWeekOfYear counts.
 */
#include "dbengine/core/values/sql_date_parts.h"

#include <gtest/gtest.h>

#include "platform/classlib/date_time.h"

namespace dbe {
namespace {

using classlib::EncodeDate;

TEST(SqlDateParts, IsoDayOfWeekAndDayOfYear) {
  struct Case {
    const char* name;
    int year, month, day;
    // The weekday runs from 1 for Monday to 7 for Sunday, and the day of the year starts at 1. The
    // leap day gives 31 + 29 = 60.
    int iso_day, day_of_year;
  };
  const Case cases[] = {
      {"Monday", 2024, 1, 1, 1, 1},
      {"Sunday", 2023, 12, 31, 7, 365},
      {"leap day", 2024, 2, 29, 4, 60},
      {"end of leap year", 2024, 12, 31, 2, 366},
      {"day zero is a Saturday", 1899, 12, 30, 6, 364},
      {"first day of the calendar", 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsoDayOfWeek(EncodeDate(c.year, c.month, c.day)), c.iso_day);
    EXPECT_EQ(DayOfYear(EncodeDate(c.year, c.month, c.day)), c.day_of_year);
  }
}

TEST(SqlDateParts, TimeOfDayDoesNotMoveTheDay) {
  const double noon = EncodeDate(2024, 3, 10) + 0.5;
  EXPECT_EQ(IsoDayOfWeek(noon), 7);
  EXPECT_EQ(DayOfYear(noon), 70);
  // Before day 0 the fraction still counts forward from midnight: -1.75 is 1899-12-29 18:00.
  EXPECT_EQ(IsoDayOfWeek(-1.75), 5);
  // The whole part of -1.75 is -1, which is December 29 and day 363. Rounding down to -2 would
  // give December 28 and day 362.
  EXPECT_EQ(DayOfYear(-1.75), 363);
}

TEST(SqlDateParts, IsoWeekStartIsTheMondayOnOrBeforeJanuaryFourth) {
  struct Case {
    int year;
    int month, day;
  };
  const Case cases[] = {
      {2021, 1, 4},    // January 1 a Friday: the first Monday is the 4th itself
      {2020, 12, 30},  // 2020-01-01 a Wednesday: the Monday before
      {2024, 1, 1},    // January 1 a Monday
      {2026, 12, 29},  // 2026 starts on a Thursday
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    // A start in December belongs to the year before: the row for 2020 means 2019-12-30.
    const int start_year = c.month == 12 ? c.year - 1 : c.year;
    EXPECT_EQ(IsoWeekStart(c.year), EncodeDate(start_year, c.month, c.day));
    EXPECT_EQ(IsoDayOfWeek(IsoWeekStart(c.year)), 1);
  }
  EXPECT_EQ(IsoWeekStart(2020), EncodeDate(2019, 12, 30));
}

TEST(SqlDateParts, IsoWeeksAtYearEnds) {
  struct Case {
    int year, month, day;
    int week;
  };
  const Case cases[] = {
      {2021, 1, 3, 53},   // still the last week of 2020
      {2021, 1, 4, 1},
      {2020, 12, 31, 53},
      {2019, 12, 30, 1},  // already week 1 of 2020
      {2019, 12, 29, 52},
      {2024, 12, 30, 1},  // week 1 of 2025
      {2024, 12, 29, 52},
      {2023, 1, 1, 52},   // a Sunday, last week of 2022
      {2023, 1, 2, 1},
      {2015, 12, 31, 53},
      {2016, 1, 3, 53},
      {2024, 6, 15, 24},
      {9999, 12, 31, 52},  // the next year lies beyond the calendar
      {1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << "-" << c.day);
    // The added 0.75 is 18:00 and must not change the week. For 2024-06-15, day 167 of a year
    // whose week 1 starts on January 1, the result is 166 / 7 + 1 = 24 in whole numbers.
    EXPECT_EQ(IsoWeekOfYear(EncodeDate(c.year, c.month, c.day) + 0.75), c.week);
  }
}

TEST(SqlDateParts, MillisecondSplit) {
  struct Case {
    const char* name;
    std::int64_t ms;
    // Each part is what remains after the larger units are taken out, so hours stay below 24 and
    // days below 365.
    std::int64_t years, days, hours, minutes, seconds, msecs;
  };
  // A year is always 365 days of 86400000 ms here, without leap days. The product does not fit 32
  // bits, hence the 64-bit type.
  constexpr std::int64_t kYear = 31536000000;
  const Case cases[] = {
      {"zero", 0, 0, 0, 0, 0, 0, 0},
      {"every part", 2 * kYear + 3 * 86400000LL + 4 * 3600000 + 5 * 60000 + 6 * 1000 + 7, 2, 3,
       4, 5, 6, 7},
      {"366 days less 1 ms: a year of 365 days and the rest of a day", 365LL * 86400000 + 86400000 - 1, 1, 0,
       23, 59, 59, 999},
      {"just under a year", kYear - 1, 0, 364, 23, 59, 59, 999},
      {"negative counts truncate toward zero", -(86400000LL + 1500), 0, -1, 0, 0, -1, -500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(YearsFromMSecs(c.ms), c.years);
    EXPECT_EQ(DaysFromMSecs(c.ms), c.days);
    EXPECT_EQ(HoursFromMSecs(c.ms), c.hours);
    EXPECT_EQ(MinutesFromMSecs(c.ms), c.minutes);
    EXPECT_EQ(SecondsFromMSecs(c.ms), c.seconds);
    // In the negative row each part carries the sign: -86401500 ms is -1 day, then -1 second, then
    // -500 ms.
    EXPECT_EQ(MSecsFromMSecs(c.ms), c.msecs);
  }
}

}  // namespace
}  // namespace dbe
