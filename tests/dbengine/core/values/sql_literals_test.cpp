/*
 * Checks the SQL text forms of dates, times, booleans, floats and currency amounts in both
 * directions. One group of tests formats values, a second parses texts, and a third sends
 * timestamps through both and compares the results. Text that cannot be read raises EConvertError,
 * whose message ErrorOf catches and returns for comparison. SQL text is independent of the user's
 * settings, so a comma as the process-wide decimal separator must change nothing.
 */
#include "dbengine/core/values/sql_literals.h"

#include <gtest/gtest.h>

#include "platform/classlib/convert_error.h"
#include "support/scoped_format_settings.h"

namespace dbe {
namespace sql_literals_test {

using classlib::EncodeDate;
using classlib::EncodeTime;
using classlib::TDateTime;

// The message of the conversion error the call raises; "" when it raises none.
template <typename Call>
std::string ErrorOf(Call call) {
  // Only conversion errors are turned into text. Any other exception leaves this function and
  // makes the test fail.
  try {
    call();
  } catch (const classlib::EConvertError& error) {
    return error.what();
  }
  return "";
}

TEST(SqlLiterals, ValuesToText) {
  struct Row {
    const char* name;
    // The seconds are left out when they are zero, and the milliseconds with them: 13:05:00.250
    // becomes "01:05 PM". Milliseconds are written as a plain number, so 5 ms is ".5" and not
    // ".005". On the 12-hour clock both midnight and noon show as 12. Currency counts
    // ten-thousandths, so -123450 is "-12.345".
    std::string text;
    const char* expected;
  } const rows[] = {
      {"date", DateToSQLStr(EncodeDate(987, 3, 5)), "0987-03-05"},
      {"pm", TimeToSQLStr(EncodeTime(13, 5, 0, 250), false), "01:05 PM"},
      {"am ms", TimeToSQLStr(EncodeTime(0, 30, 7, 5), false), "12:30:07.5 AM"},
      {"24h ms", TimeToSQLStr(EncodeTime(0, 30, 7, 5), true), "00:30:07.5"},
      {"noon", TimeToSQLStr(EncodeTime(12, 0, 0, 0), false), "12:00 PM"},
      {"24h", TimeToSQLStr(EncodeTime(23, 59, 1, 0), true), "23:59:01"},
      {"datetime",
       DateTimeToSQLStr(EncodeDate(2005, 1, 1) + EncodeTime(22, 30, 0, 0), false),
       "2005-01-01 10:30 PM"},
      {"true", BooleanToSQLStr(true), "True"},
      {"false", BooleanToSQLStr(false), "False"},
      {"currency", CurrencyToSQLStr(-123450), "-12.345"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.text, row.expected);
  }
}

TEST(SqlLiterals, TextToTimes) {
  struct Row {
    const char* text;
    // The digits after the point are a count of milliseconds and not a decimal fraction: ".25" is
    // 25 ms. The AM or PM marker may stand before or after the time in either case, and 12 AM is
    // hour 0.
    int hour, minute, second, ms;
  } const rows[] = {
      {"12:15 am", 0, 15, 0, 0},       {"12:15 PM", 12, 15, 0, 0},
      {"1:05:30.25 pm", 13, 5, 30, 25}, {"01:05:30.500", 1, 5, 30, 500},
      {"AM 11:00", 11, 0, 0, 0},       {" 23:59 ", 23, 59, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(SQLStrToTime(row.text), EncodeTime(row.hour, row.minute, row.second, row.ms));
  }
}

TEST(SqlLiterals, TextToDatesAndTimestamps) {
  EXPECT_EQ(SQLStrToDate("2005-02-28"), EncodeDate(2005, 2, 28));
  EXPECT_EQ(SQLStrToDate("987-3-5"), EncodeDate(987, 3, 5));
  EXPECT_EQ(SQLStrToDateTime("2005-01-01 10:30 PM"),
            EncodeDate(2005, 1, 1) + EncodeTime(22, 30, 0, 0));
  // A text without a date gives the bare fraction of a day, here 10.5 / 24 = 0.4375, which lies on
  // day 0.
  EXPECT_EQ(SQLStrToDateTime("10:30"), EncodeTime(10, 30, 0, 0));
  EXPECT_EQ(SQLStrToDateTime("2005-01-01"), EncodeDate(2005, 1, 1));
  // Before 1899-12-30 the time still counts forward from the date's midnight.
  const TDateTime early = SQLStrToDateTime("1800-01-01 06:00");
  // The check goes through text because a sum of date and time would be wrong before day 0: -2 +
  // 0.25 is -1.75, which means 18:00 on December 29 and not 06:00 on December 28.
  EXPECT_EQ(DateTimeToSQLStr(early, true), "1800-01-01 06:00");
  EXPECT_TRUE(SQLStrToBoolean("true"));
  EXPECT_FALSE(SQLStrToBoolean("False"));
}

TEST(SqlLiterals, RoundTripsThroughText) {
  const TDateTime values[] = {
      EncodeDate(2024, 2, 29) + EncodeTime(0, 0, 0, 0),
      EncodeDate(1, 1, 1) + EncodeTime(23, 59, 59, 999),
      EncodeDate(9999, 12, 31) + EncodeTime(12, 0, 1, 7),
  };
  for (TDateTime value : values) {
    // The parser is not told which clock was used; it has to see that from the AM or PM marker in
    // the text.
    for (bool use_24_hour : {false, true}) {
      const std::string text = DateTimeToSQLStr(value, use_24_hour);
      SCOPED_TRACE(text);
      // Compares texts and not doubles, so a last-bit difference in the parsed value does not fail
      // the test.
      EXPECT_EQ(DateTimeToSQLStr(SQLStrToDateTime(text), true), DateTimeToSQLStr(value, true));
    }
  }
}

TEST(SqlLiterals, BadTextRaisesTheConversionError) {
  struct Row {
    // Filled while the table is built, so every call has run before the loop starts. A call that
    // raises nothing leaves "", which matches no expected message. A bad date inside a timestamp
    // is reported with the whole text and the timestamp message.
    std::string message;
    const char* expected;
  } const rows[] = {
      {ErrorOf([] { SQLStrToTime("1230"); }), "'1230' is not a valid time"},
      {ErrorOf([] { SQLStrToTime("13:00 PM"); }), "'13:00 PM' is not a valid time"},
      {ErrorOf([] { SQLStrToTime("10:61"); }), "'10:61' is not a valid time"},
      {ErrorOf([] { SQLStrToDate("2005/01/01"); }), "'2005/01/01' is not a valid date"},
      {ErrorOf([] { SQLStrToDate("2005-02-30"); }), "'2005-02-30' is not a valid date"},
      {ErrorOf([] { SQLStrToDate("2005-02"); }), "'2005-02' is not a valid date"},
      {ErrorOf([] { SQLStrToDateTime("2005-02-30 10:00"); }),
       "'2005-02-30 10:00' is not a valid date and time"},
      {ErrorOf([] { SQLStrToDateTime("x:y"); }), "'x:y' is not a valid date and time"},
      {ErrorOf([] { SQLStrToBoolean("yes"); }), "'yes' is not a valid boolean"},
      {ErrorOf([] { SQLStrToFloat("1,5"); }), "'1,5' is not a valid floating point value"},
      {ErrorOf([] { RaiseConvertError("%s and %s", {"a", "b"}); }), "a and b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(row.message, row.expected);
  }
}

TEST(SqlLiterals, NumbersUseAPointWhateverTheSeparator) {
  testing_support::ScopedFormatSettings settings;
  settings->DecimalSeparator = ',';
  EXPECT_EQ(FloatToSQLStr(1.5), "1.5");
  EXPECT_EQ(SQLStrToFloat("1.5"), 1.5);
  // The exponent is written with a capital E, without a plus sign or leading zeros.
  EXPECT_EQ(FloatToSQLStr(-2.5e-7), "-2.5E-7");
  EXPECT_EQ(CurrencyToSQLStr(15000), "1.5");
  // The smallest currency step, one ten-thousandth, is the integer 1.
  EXPECT_EQ(SQLStrToCurrency("-0.0001"), -1);
}

TEST(SqlLiterals, FreeMemAndNilEmptiesTheVariable) {
  auto block = std::make_unique<int[]>(4);
  FreeMemAndNil(block);
  EXPECT_EQ(block, nullptr);
  // The second call gets a variable that is already empty and must leave it so.
  FreeMemAndNil(block);
  EXPECT_EQ(block, nullptr);
}

}  // namespace sql_literals_test
}  // namespace dbe
