/*
 * Checks the conversion between stored values and texts in a caller's format, both ways and in the
 * same buffer. Dates and times follow a format string, and numbers follow a decimal character
 * passed as an argument. Most tests go from one form to the other and back, which shows that
 * neither direction loses anything. On failure, parsing leaves a stored zero and formatting leaves
 * an empty text, so the buffer stays readable in the form the caller expected.
 */
#include "dbengine/core/values/formatted_values.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/stored_date_time.h"
#include "dbengine/core/values/value_bytes.h"
#include "support/scoped_format_settings.h"

namespace dbe {
namespace formatted_values_test {

using Buffer = std::vector<std::uint8_t>;

Buffer TextBuffer(const std::string& text, std::size_t size = 64) {
  // Filled with a nonzero byte, so that a parser running past the terminator meets junk instead of
  // more zeros. The text and its terminator must fit in the given size.
  Buffer buffer(size, 0xAA);
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  return buffer;
}

std::string TextOf(const Buffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.data()));
}

class FormattedValues : public ::testing::Test {
 protected:
  // Both objects live in the fixture, which is built anew for each test, so a changed separator
  // does not carry over into the next one.
  testing_support::ScopedFormatSettings settings_;
  testing_support::ScopedMidYearClock clock_;
};

TEST_F(FormattedValues, DateTimeTextsRoundTripThroughStoredForms) {
  struct Row {
    TFieldDataType type;
    const char* text;
  } const rows[] = {
      {kDataTypeDate, "31.12.1999"},
      {kDataTypeTime, "01:05:07 PM"},
      {kDataTypeTimestamp, "03.01.2024 12:30:00 AM"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Buffer buffer = TextBuffer(row.text);
    // Parsing is given "mm" for the minutes and formatting "nn"; both have to be understood for
    // the text to come back unchanged.
    ASSERT_TRUE(ParseFormattedDateTime(buffer, row.type, "dd.mm.yyyy", "hh:mm:ss AMPM"));
    ASSERT_TRUE(FormatDateTimeValue(buffer, row.type, "dd.mm.yyyy", "hh:nn:ss AMPM"));
    EXPECT_EQ(TextOf(buffer), row.text);
  }
  Buffer date = TextBuffer("3.1.2024");
  // One-letter parts take as many digits as the text has, so "d.m.y" reads a four-digit year.
  ASSERT_TRUE(ParseFormattedDateTime(date, kDataTypeDate, "d.m.y", ""));
  EXPECT_EQ(ReadInt32LE(date), DateToDayNumber(classlib::EncodeDate(2024, 1, 3)));
}

TEST_F(FormattedValues, BadTextsStoreDateTimeZero) {
  Buffer date = TextBuffer("nonsense");
  EXPECT_FALSE(ParseFormattedDateTime(date, kDataTypeDate, "dd.mm.yyyy", ""));
  EXPECT_EQ(ReadInt32LE(date), 693594);
  Buffer time = TextBuffer("25:00");
  EXPECT_FALSE(ParseFormattedDateTime(time, kDataTypeTime, "", "hh:mm"));
  EXPECT_EQ(ReadInt32LE(time), 0);
  // The blank is what divides the date part from the time part, so a date alone is refused even
  // though it fits its format.
  Buffer stamp = TextBuffer("2024-01-03");  // no blank
  EXPECT_FALSE(ParseFormattedDateTime(stamp, kDataTypeTimestamp, "yyyy-mm-dd", "hh:mm"));
  EXPECT_EQ(ReadDoubleLE(stamp), 693594.0 * 86400000.0);
  Buffer other = TextBuffer("x");
  EXPECT_TRUE(ParseFormattedDateTime(other, kDataTypeInteger, "", ""));
  EXPECT_EQ(TextOf(other), "x");
}

TEST_F(FormattedValues, FormattingFailuresLeaveAnEmptyText) {
  Buffer date(64);
  WriteInt32LE(0, date);  // before day 1
  EXPECT_FALSE(FormatDateTimeValue(date, kDataTypeDate, "dd.mm.yyyy", ""));
  EXPECT_EQ(TextOf(date), "");
  // Eight bytes hold the timestamp but not its text: "03.01.2024 00:00" needs 17 with the
  // terminator.
  Buffer small(8);
  WriteDoubleLE(DateTimeToTimestampMs(classlib::EncodeDate(2024, 1, 3)), small);
  EXPECT_FALSE(FormatDateTimeValue(small, kDataTypeTimestamp, "dd.mm.yyyy", "hh:nn"));
  EXPECT_EQ(small[0], 0);
}

TEST_F(FormattedValues, BcdExportedAndImportedWithACommaKeepsValueAndScale) {
  Buffer buffer(64);
  classlib::WriteBcd(CurrencyToBcd(2, 125000), buffer);  // 12.50
  // A stored BCD takes 34 bytes; what lies behind them is not part of the value and is not
  // compared.
  const Buffer original(buffer.begin(), buffer.begin() + 34);
  ASSERT_TRUE(FormatNumberValue(buffer, kDataTypeBcd, ','));
  EXPECT_EQ(TextOf(buffer), "12,5");
  // The text has lost the trailing zero of 12.50, so the scale of 2 has to be passed in for the
  // bytes to match the original again.
  ASSERT_TRUE(ParseFormattedNumber(buffer, kDataTypeBcd, 2, ','));
  EXPECT_EQ(Buffer(buffer.begin(), buffer.begin() + 34), original);
}

TEST_F(FormattedValues, FloatsWithTheGivenDecimalCharacter) {
  // Set to something other than the ';' passed below, so the test fails if the global setting is
  // used in place of the argument.
  settings_->DecimalSeparator = '.';
  Buffer buffer = TextBuffer("-1;25");
  ASSERT_TRUE(ParseFormattedNumber(buffer, kDataTypeFloat, 0, ';'));
  EXPECT_EQ(ReadDoubleLE(buffer), -1.25);
  ASSERT_TRUE(FormatNumberValue(buffer, kDataTypeFloat, ';'));
  EXPECT_EQ(TextOf(buffer), "-1;25");
  Buffer bad = TextBuffer("1,25");
  EXPECT_FALSE(ParseFormattedNumber(bad, kDataTypeFloat, 0, ';'));
  EXPECT_EQ(ReadDoubleLE(bad), 0.0);
  Buffer bad_bcd = TextBuffer("x", 40);
  EXPECT_FALSE(ParseFormattedNumber(bad_bcd, kDataTypeBcd, 2, ','));
  EXPECT_EQ(BcdToCurrency(classlib::ReadBcd(bad_bcd)), 0);
}

}  // namespace formatted_values_test
}  // namespace dbe
