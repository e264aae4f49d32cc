/*
 * Checks the parsing of dates, times and timestamps by a format string, through tables of texts
 * with the values or error messages expected. The fixture holds the format settings and the clock
 * for each test, since the century of a two-digit year depends on the current year.
 */
#include "dbengine/core/values/date_format_parser.h"

#include <functional>

#include <gtest/gtest.h>

#include "platform/classlib/convert_error.h"
#include "support/scoped_format_settings.h"

namespace dbe {
namespace {

using classlib::EncodeDate;
using classlib::EncodeTime;

class DateFormatParser : public ::testing::Test {
 protected:
  testing_support::ScopedFormatSettings settings_;
  // The window starts at 2026 - 50 = 1976, so 99 becomes 1999 and 24 becomes 2024.
  testing_support::ScopedMidYearClock clock_;  // 2026, window 50: 76..99 in the 1900s
};

// Letter case and blanks in the format do not matter, and the digits need not match its letters in
// number. A year written 0099 stays 99 and gets no century, and text after the third part is
// ignored.
TEST_F(DateFormatParser, DatesByFormat) {
  struct Row {
    const char* text;
    const char* format;
    int year, month, day;
  } const rows[] = {
      {"31.12.99", "dd.mm.yy", 1999, 12, 31},   {"3.1.2024", "DD.MM.YYYY", 2024, 1, 3},
      {"2024-01-03", "yyyy-mm-dd", 2024, 1, 3},  {"1/3/24", "m/d/yy", 2024, 1, 3},
      {"12/31/0099", "mm/dd/yyyy", 99, 12, 31},  {"3.1.24.junk", "d . m . y", 2024, 1, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ParseDateByFormat(row.text, row.format), EncodeDate(row.year, row.month, row.day));
  }
}

TEST_F(DateFormatParser, ABlankIsNeverTheSeparator) {
  EXPECT_THROW(ParseDateByFormat("03 01 2024", "dd mm yyyy"), classlib::EConvertError);
}

// 12 AM is hour 0, 12 PM stays 12, and 1 pm becomes 13; without a marker the hour stands as
// written. Milliseconds are a plain number, not a fraction: ".4" gives 4, not 400.
TEST_F(DateFormatParser, TimesByFormat) {
  struct Row {
    const char* text;
    const char* format;
    int hour, minute, second, ms;
  } const rows[] = {
      {"12:30 AM", "hh:mm AM/PM", 0, 30, 0, 0},  {"12:30 PM", "hh:mm AM/PM", 12, 30, 0, 0},
      {"1:05 pm", "h:mm am", 13, 5, 0, 0},       {"12:30", "hh:mm AMPM", 12, 30, 0, 0},
      {"23.59.58", "hh.mm.ss", 23, 59, 58, 0},   {"10:20:30.400", "hh:mm:ss.zzz", 10, 20, 30, 400},
      {"10-20-30.4", "hh-mm-ss-zzz", 10, 20, 30, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ParseTimeByFormat(row.text, row.format),
              EncodeTime(row.hour, row.minute, row.second, row.ms));
  }
}

TEST_F(DateFormatParser, FailuresNameTheText) {
  struct Row {
    const char* name;
    // Wrapped in a function so that the parser throws inside the try block below and not while the
    // table is built.
    std::function<void()> call;
    const char* message;
  } const rows[] = {
      {"bad date", [] { ParseDateByFormat("31.02.2024", "dd.mm.yyyy"); },
       "'31.02.2024' is not a valid date"},
      {"letters", [] { ParseDateByFormat("a.b.c", "dd.mm.yyyy"); }, "'a.b.c' is not a valid date"},
      {"bad time", [] { ParseTimeByFormat("25:00", "hh:mm"); }, "'25:00' is not a valid time"},
      {"13 pm", [] { ParseTimeByFormat("13:00 PM", "hh:mm AM"); },
       "'13:00 PM' is not a valid time"},
      {"no blank", [] { ParseDateTimeByFormat("2024-01-03", "yyyy-mm-dd", "hh:mm"); },
       "'2024-01-03' is not a valid date and time"},
      {"no time format", [] { ParseDateTimeByFormat("2024-01-03 10:00", "yyyy-mm-dd", ""); },
       "'2024-01-03 10:00' is not a valid date and time"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      row.call();
      ADD_FAILURE() << "no error";
    } catch (const classlib::EConvertError& error) {
      EXPECT_STREQ(error.what(), row.message);
    }
  }
}

// The time part keeps its own blank, "12:30 PM". Date and time are added because a date is whole
// days and a time a fraction of one.
TEST_F(DateFormatParser, TimestampsSplitAtTheFirstBlank) {
  EXPECT_EQ(ParseDateTimeByFormat("31.12.99 12:30 PM", "dd.mm.yy", "hh:mm AM"),
            EncodeDate(1999, 12, 31) + EncodeTime(12, 30, 0, 0));
}

}  // namespace
}  // namespace dbe
