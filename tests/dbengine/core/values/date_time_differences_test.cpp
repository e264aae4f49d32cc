/*
 * Checks date arithmetic that yields whole numbers, and the reading of a scaled integer as a
 * Currency. Differences are signed and cut toward zero, so the main test uses a span just short of
 * a full unit. The tests that depend on the clock or the decimal separator hold a scoped object
 * while they run.
 */
#include "dbengine/core/values/date_time_differences.h"

#include <gtest/gtest.h>

#include "dbengine/core/values/scaled_int_currency.h"
#include "support/scoped_format_settings.h"

namespace dbe {
namespace {

using classlib::EncodeDate;
using classlib::EncodeTime;

TEST(DateTimeDifferences, TruncatedWholeUnits) {
  const classlib::TDateTime earlier = EncodeDate(2024, 1, 1) + EncodeTime(23, 0, 0, 0);
  // One millisecond short of 15 days, so the remainder has to be dropped: 14 days and 86399.999
  // seconds count as 14 days, and as exactly 2 weeks.
  const classlib::TDateTime later = EncodeDate(2024, 1, 16) + EncodeTime(22, 59, 59, 999);
  EXPECT_EQ(SecondsBetween(later, earlier), 14 * 86400 + 86399);
  EXPECT_EQ(MinutesBetween(later, earlier), 14 * 1440 + 1439);
  EXPECT_EQ(HoursBetween(later, earlier), 14 * 24 + 23);
  EXPECT_EQ(DaysBetween(later, earlier), 14);
  EXPECT_EQ(WeeksBetween(later, earlier), 2);
  EXPECT_EQ(DaysBetween(earlier, later), -14);
  // Across 1899-12-30, where the fraction's direction flips.
  EXPECT_EQ(HoursBetween(EncodeDate(1900, 1, 1) + EncodeTime(6, 0, 0, 0),
                         classlib::ComposeDateTime(EncodeDate(1899, 12, 29),
                                                   EncodeTime(18, 0, 0, 0))),
            60);
}

TEST(DateTimeDifferences, WeekdayOccurrencesInTheMonth) {
  // January 2024: Mondays (weekday 2) fall on the 1st, 8th, 15th, 22nd and 29th.
  struct Row {
    int code, day;
    bool expected;
  } const rows[] = {
      {32, 1, true},  {33, 8, true},  {34, 15, true}, {35, 22, true}, {36, 29, true},
      {35, 29, false}, {36, 22, false}, {32, 8, false}, {31, 1, false}, {37, 29, false},
  };
  // Codes 32 to 36 ask for the first to fifth occurrence of the weekday; 31 and 37 lie just
  // outside that range and give false.
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.code << " " << row.day);
    EXPECT_EQ(MonthHasWeekdayOccurrence(row.code, 2, EncodeDate(2024, 1, row.day)), row.expected);
  }
  EXPECT_FALSE(MonthHasWeekdayOccurrence(32, 3, EncodeDate(2024, 1, 1)));
}

TEST(DateTimeDifferences, CurrentYearReadsTheClock) {
  testing_support::ScopedMidYearClock clock;
  EXPECT_EQ(CurrentYear(), 2026);
}

TEST(ScaledIntToCurrency, LastDigitCountsTheDecimals) {
  testing_support::ScopedFormatSettings settings;
  settings->DecimalSeparator = ',';
  struct Row {
    std::int64_t value;
    classlib::Currency expected;
  } const rows[] = {
      {15002, 150000},       // 15,00
      {12345, 123},          // 0,01234
      {-12345, -123},        // -0,01234
      {7, 0},                // 0,0000000
      {1230, 1230000},       // 123
      {51, 5000},            // 0,5
      {123456786, 123457},   // 12,345678
      {INT64_MAX, 922337203685478LL},  // 92233720368,547758
      {9223372036854775800LL, 0},      // beyond the currency range
  };
  // The last digit is the number of decimals and the digits before it are the number, while a
  // Currency counts ten-thousandths: 15002 is 1500 with 2 decimals, so 15.00, held as 150000.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(ScaledIntToCurrency(row.value), row.expected);
  }
}

}  // namespace
}  // namespace dbe
