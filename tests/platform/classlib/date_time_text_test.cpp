/*
 * Converts between text and date-time values under changeable format settings. Reading takes the
 * order of day, month and year from ShortDateFormat and completes short years from the current
 * date; writing follows format specifiers and the separators in the settings. The fixture fixes
 * settings and clock, so results do not depend on the machine or the day of the run.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/classlib/convert_error.h"
#include "platform/classlib/date_time_format.h"
#include "platform/classlib/date_time_text.h"
#include "support/scoped_format_settings.h"

namespace {

using namespace classlib;

class DateTimeText : public ::testing::Test {
 protected:
  testing_support::ScopedFormatSettings settings_;
  testing_support::ScopedMidYearClock clock_;  // the current year is 2026
};

// The window starts that many years before the current year, and a two-digit year falls into the
// hundred years from there. With 50 it starts at 1976, so 76 gives 1976 and 75 gives 2075. Window
// 0 is a case of its own and keeps the current century: 1 gives 2001.
TEST_F(DateTimeText, TwoDigitYearsFollowTheCenturyWindow) {
  struct Row {
    int window, year, expanded;
  } const rows[] = {
      {50, 99, 1999}, {50, 76, 1976}, {50, 75, 2075}, {50, 0, 2000},
      {20, 5, 2105},  {20, 6, 2006},  {0, 99, 2099},  {0, 1, 2001},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.window << "/" << row.year);
    settings_->TwoDigitYearCenturyWindow = row.window;
    EXPECT_EQ(ExpandTwoDigitYear(row.year), row.expanded);
  }
}

// The format sets only the order of the parts, not their width, so "31.12.99" is read under
// dd.MM.yyyy. Blanks around parts are accepted and a missing year becomes 2026, but another
// separator or trailing text is refused.
TEST_F(DateTimeText, ReadsDatesInTheShortFormatsOrder) {
  struct Row {
    const char* format;
    char separator;
    const char* text;
    bool ok;
    int year, month, day;
  } const rows[] = {
      {"M/d/yyyy", '/', "12/31/1999", true, 1999, 12, 31},
      {"dd.MM.yyyy", '.', "31.12.99", true, 1999, 12, 31},
      {"dd.MM.yyyy", '.', " 3 . 1 . 2024 ", true, 2024, 1, 3},
      {"yyyy-MM-dd", '-', "2024-02-29", true, 2024, 2, 29},
      {"dd.MM.yyyy", '.', "3.1", true, 2026, 1, 3},
      {"dd.MM.yyyy", '.', "30.2.2024", false, 0, 0, 0},
      {"dd.MM.yyyy", '.', "3/1/2024", false, 0, 0, 0},
      {"dd.MM.yyyy", '.', "3.1.2024x", false, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    settings_->ShortDateFormat = row.format;
    settings_->DateSeparator = row.separator;
    TDateTime value = 0;
    ASSERT_EQ(TryStrToDate(row.text, value), row.ok);
    if (row.ok) {
      EXPECT_EQ(value, EncodeDate(row.year, row.month, row.day));
    }
  }
  EXPECT_THROW(StrToDate("x"), EConvertError);
}

// With AM or PM the hour 12 counts as 0 of its half day: 12:30 AM is 0:30 and 12:30 pm stays
// 12:30. An hour without minutes is no time.
TEST_F(DateTimeText, ReadsTwelveAndTwentyFourHourTimes) {
  struct Row {
    const char* text;
    bool ok;
    int hour, minute, second, ms;
  } const rows[] = {
      {"12:30 AM", true, 0, 30, 0, 0},   {"12:30 pm", true, 12, 30, 0, 0},
      {"1:05:07 PM", true, 13, 5, 7, 0}, {"23:59:59.999", true, 23, 59, 59, 999},
      {"13:00 PM", false, 0, 0, 0, 0},   {"24:00", false, 0, 0, 0, 0},
      {"10", false, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    TDateTime value = 0;
    ASSERT_EQ(TryStrToTime(row.text, value), row.ok);
    if (row.ok) {
      EXPECT_EQ(value, EncodeTime(row.hour, row.minute, row.second, row.ms));
    }
  }
}

TEST_F(DateTimeText, ReadsDateAndTimeTogether) {
  TDateTime value = 0;
  ASSERT_TRUE(TryStrToDateTime("1/2/2024 10:30 PM", value));
  EXPECT_EQ(value, EncodeDate(2024, 1, 2) + EncodeTime(22, 30, 0, 0));
  // A time alone is accepted and lands on day zero, so the value is just the fraction.
  ASSERT_TRUE(TryStrToDateTime("10:30", value));
  EXPECT_EQ(value, EncodeTime(10, 30, 0, 0));
  EXPECT_FALSE(TryStrToDateTime("1/2/2024 x", value));
  EXPECT_THROW(StrToDateTime("x"), EConvertError);
}

// In these formats mm means the month, but minutes when it follows an hour, while nn is minutes in
// either place. The slash and colon stand for the separators in the settings. An AM/PM specifier
// switches the hour to twelve-hour form and sets the marker's spelling: AMPM gives PM, a/p gives
// p.
TEST_F(DateTimeText, FormatsBySpecifiers) {
  settings_->DateSeparator = '.';
  settings_->TimeSeparator = ':';
  const TDateTime value = EncodeDate(2024, 1, 3) + EncodeTime(13, 5, 7, 45);
  struct Row {
    const char* format;
    const char* text;
  } const rows[] = {
      {"dd/mm/yyyy", "03.01.2024"},   {"d/m/yy", "3.1.24"},
      {"hh:mm:ss.zzz", "13:05:07.045"}, {"h:n:s.z", "13:5:7.45"},
      {"h:mm AMPM", "1:05 PM"},        {"hh:nn am/pm", "01:05 pm"},
      {"h a/p", "1 p"},                {"ddd, mmm d", "Wed, Jan 3"},
      {"dddd mmmm", "Wednesday January"}, {"'d' \"yyyy\" d", "d yyyy 3"},
      {"c", "1.3.2024 1:05:07 PM"},
  };
  settings_->ShortDateFormat = "m/d/yyyy";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(FormatDateTime(row.format, value), row.text);
  }
  EXPECT_EQ(FormatDateTime("hh:nn AMPM", EncodeTime(0, 30, 0, 0)), "12:30 AM");
  // The "c" format leaves out the time when it is exactly midnight.
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 1, 3)), "1.3.2024");
}

// The calendar starts at -693593, the value of 0001-01-01, so -693595 is below it. NaN needs care,
// as it compares false with both ends of a range.
TEST_F(DateTimeText, ValuesOutsideTheRangeAreRefused) {
  struct Row {
    const char* name;
    TDateTime value;
  } const rows[] = {
      {"NaN", std::numeric_limits<double>::quiet_NaN()},
      {"huge", 1e300},
      {"hugely negative", -1e300},
      {"infinity", std::numeric_limits<double>::infinity()},
      {"day before 0001-01-01", -693595.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The last format contains no date specifier, yet it must throw too: the value is checked
    // whatever the format asks for.
    for (const char* format : {"dddd", "c", "yyyy-mm-dd hh:nn:ss.zzz", "x"}) {
      EXPECT_THROW(FormatDateTime(format, row.value), EConvertError) << format;
    }
    EXPECT_THROW(DayOfWeek(row.value), EConvertError);
  }
  // The ends of the calendar still format.
  EXPECT_EQ(FormatDateTime("dddd yyyy-mm-dd", EncodeDate(1, 1, 1)), "Monday 0001-01-01");
  EXPECT_EQ(FormatDateTime("dddd yyyy-mm-dd", EncodeDate(9999, 12, 31)), "Friday 9999-12-31");
}

}  // namespace
