/*
 * Checks ConvertFieldValue, which turns a field value of one data type into another in place: the
 * same buffer holds the source bytes and receives the result. The small helpers fill a scratch
 * buffer with a typed value, the conversion runs on it, and the bytes are read back in the width
 * of the target type. A failed conversion returns false and clears the target's bytes, so many
 * rows expect 0 along with the failure. The last test covers the helpers that normalise and read
 * single values.
 */
#include "dbengine/core/values/value_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/values/value_text.h"
#include "platform/classlib/bcd.h"
#include "support/scoped_format_settings.h"

namespace dbe {
namespace value_conversion_test {

// A 513-byte scratch value as the evaluator passes it.
using Scratch = std::vector<std::uint8_t>;

// The buffer starts as zeros, which supplies the terminator after the copied text. The text may
// therefore have at most 512 bytes.
Scratch TextBuffer(const std::string& text) {
  Scratch buffer(513, 0);
  std::memcpy(buffer.data(), text.data(), text.size());
  return buffer;
}
Scratch Int32Buffer(std::int32_t value) {
  Scratch buffer(513, 0);
  WriteInt32LE(value, buffer);
  return buffer;
}
Scratch DoubleBuffer(double value) {
  Scratch buffer(513, 0);
  WriteDoubleLE(value, buffer);
  return buffer;
}
// The value counts ten-thousandths and the scale is the number of decimals kept: 125000 with scale
// 2 is 12.50.
Scratch BcdBuffer(classlib::Currency value, int scale) {
  Scratch buffer(513, 0);
  classlib::WriteBcd(CurrencyToBcd(scale, value), buffer);
  return buffer;
}
std::string Text(const Scratch& buffer) { return std::string(ValueText(buffer)); }
classlib::Currency BcdOf(const Scratch& buffer) {
  return BcdToCurrency(classlib::ReadBcd(buffer));
}

// Replaces the whole buffer with the text before converting it, so nothing from an earlier call is
// left. The source size is the length plus one for the terminator.
bool FromText(const std::string& text, TFieldDataType type, Scratch& buffer, int size,
              int scale = 0) {
  buffer = TextBuffer(text);
  return ConvertFieldValue(kDataTypeString, static_cast<std::uint16_t>(text.size() + 1), 0, type,
                           static_cast<std::uint16_t>(size), static_cast<std::uint8_t>(scale),
                           buffer);
}

TEST(ConvertFieldValue, FromText) {
  testing_support::ScopedFormatSettings settings;
  struct Case {
    const char* name;
    const char* text;
    TFieldDataType type;
    int size;
    bool ok;
    // Dates count days with 0001-01-01 as day 1, which makes 2024-02-29 day 738945. Times count
    // milliseconds since midnight: 13:02:03.4 is 46800000 + 120000 + 3000 + 4 = 46923004. Keeping
    // the low 16 bits turns 70000 into 70000 - 65536 = 4464.
    std::int64_t expected;  // the value read back in the target's width
  };
  const Case cases[] = {
      {"date", "2024-02-29", kDataTypeDate, 4, true, 738945},
      {"impossible date", "2024-02-30", kDataTypeDate, 4, false, 0},
      {"boolean", "true", kDataTypeBoolean, 2, true, 1},
      {"boolean false", "FALSE", kDataTypeBoolean, 2, true, 0},
      {"not a boolean", "yes", kDataTypeBoolean, 2, false, 0},
      {"integer", "-123", kDataTypeInteger, 4, true, -123},
      {"not a number", "abc", kDataTypeInteger, 4, false, 0},
      {"smallint keeps the low 16 bits", "70000", kDataTypeSmallInt, 2, true, 4464},
      {"word keeps the low 16 bits", "-1", kDataTypeWord, 2, true, 65535},
      {"beyond 32 bits for a smallint", "5000000000", kDataTypeSmallInt, 2, false, 0},
      {"largeint", "-9000000000", kDataTypeLargeInt, 8, true, -9000000000},
      {"time", "13:02:03.4", kDataTypeTime, 4, true, 46923004},
      {"bad time", "25:00", kDataTypeTime, 4, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch buffer;
    EXPECT_EQ(FromText(c.text, c.type, buffer, c.size), c.ok);
    std::int64_t value = 0;
    switch (c.size) {
      // The same two bytes FFFF are -1 as a smallint and 65535 as a word, so the type and not only
      // the size decides how they are read.
      case 2: value = c.type == kDataTypeSmallInt ? ReadInt16LE(buffer) : ReadUInt16LE(buffer);
        break;
      case 4: value = ReadInt32LE(buffer); break;
      default: value = ReadInt64LE(buffer); break;
    }
    // Checked for failures too. The buffer held the source text before, so a 0 here shows that the
    // target bytes were cleared.
    EXPECT_EQ(value, c.expected);
  }
}

TEST(ConvertFieldValue, TextToFloatUsesThePointAndToBcdTheLocaleSeparator) {
  testing_support::ScopedFormatSettings settings;
  // With the comma set, the two targets need different texts for the same number: the float
  // conversion reads "12.5" and the BCD conversion "12,5".
  settings->DecimalSeparator = ',';
  Scratch buffer;
  ASSERT_TRUE(FromText("12.5", kDataTypeFloat, buffer, 8));
  EXPECT_EQ(ReadDoubleLE(buffer), 12.5);
  ASSERT_TRUE(FromText("12,5", kDataTypeBcd, buffer, 34, 2));
  EXPECT_EQ(BcdOf(buffer), 125000);
  // The low six bits of the second byte hold the number of decimals; the mask removes the two
  // upper bits.
  EXPECT_EQ(buffer[1] & 0x3F, 2);  // the target's scale
  EXPECT_FALSE(FromText("12.5", kDataTypeBcd, buffer, 34, 2));
  // A refused BCD text leaves all 34 bytes of the record at zero.
  EXPECT_EQ(Scratch(buffer.begin(), buffer.begin() + 34), Scratch(34, 0));
}

TEST(ConvertFieldValue, TextTimestampAndBack) {
  Scratch buffer;
  ASSERT_TRUE(FromText("2024-02-29 13:30", kDataTypeTimestamp, buffer, 8));
  // A timestamp is a double that counts milliseconds: the day number times 86400000, plus 13.5
  // hours.
  EXPECT_EQ(ReadDoubleLE(buffer), 738945.0 * 86400000 + 13.5 * 3600000);
  // Converts the result of the previous step in the same buffer, so this relies on the first
  // conversion having worked.
  ASSERT_TRUE(ConvertFieldValue(kDataTypeTimestamp, 8, 0, kDataTypeString, 30, 0, buffer));
  EXPECT_EQ(Text(buffer), "2024-02-29 13:30");
}

TEST(ConvertFieldValue, NumbersToText) {
  testing_support::ScopedFormatSettings settings;
  Scratch buffer = Int32Buffer(-42);
  ASSERT_TRUE(ConvertFieldValue(kDataTypeInteger, 4, 0, kDataTypeString, 12, 0, buffer));
  EXPECT_EQ(Text(buffer), "-42");

  for (char separator : {'.', ','}) {
    SCOPED_TRACE(separator);
    // The separator changes the BCD text but not the float text. The BCD text also shows both
    // decimals of its scale, while the float has no padding.
    settings->DecimalSeparator = separator;
    buffer = BcdBuffer(125000, 2);
    ASSERT_TRUE(ConvertFieldValue(kDataTypeBcd, 34, 2, kDataTypeString, 20, 0, buffer));
    EXPECT_EQ(Text(buffer), std::string("12") + separator + "50");
    buffer = DoubleBuffer(12.5);
    ASSERT_TRUE(ConvertFieldValue(kDataTypeFloat, 8, 0, kDataTypeString, 20, 0, buffer));
    EXPECT_EQ(Text(buffer), "12.5");
  }

  buffer = Int32Buffer(738945);
  // Ten characters and the terminator make the target size 11.
  ASSERT_TRUE(ConvertFieldValue(kDataTypeDate, 4, 0, kDataTypeString, 11, 0, buffer));
  EXPECT_EQ(Text(buffer), "2024-02-29");
  buffer = Scratch(513, 0);
  // Any pattern other than zero counts as true, here with all bits set.
  WriteUInt16LE(0xFFFF, buffer);
  ASSERT_TRUE(ConvertFieldValue(kDataTypeBoolean, 2, 0, kDataTypeString, 6, 0, buffer));
  EXPECT_EQ(Text(buffer), "True");
}

TEST(ConvertFieldValue, NumericPairs) {
  struct Case {
    const char* name;
    TFieldDataType src;
    double value;  // written in the source's width
    TFieldDataType dest;
    bool ok;
    // An integer becomes the boolean 0xFFFF when it is not zero, while a boolean of 7 becomes the
    // float 1.0. The value 1e10 keeps its low 32 bits, 10000000000 - 2 * 4294967296 = 1410065408.
    // The timestamp 0.4 ms before midnight rounds up to day 738945; cutting it off would give the
    // day before.
    double expected;  // read in the target's width
  };
  const Case cases[] = {
      {"integer to boolean", kDataTypeInteger, 5, kDataTypeBoolean, true, 0xFFFF},
      {"zero to boolean", kDataTypeInteger, 0, kDataTypeBoolean, true, 0},
      {"smallint sign-extends", kDataTypeSmallInt, -2, kDataTypeLargeInt, true, -2},
      {"word zero-extends", kDataTypeWord, 65535, kDataTypeInteger, true, 65535},
      {"smallint to word keeps the bits", kDataTypeSmallInt, -1, kDataTypeWord, true, 65535},
      {"integer to smallint: low bits", kDataTypeInteger, 70000, kDataTypeSmallInt, true, 4464},
      {"float truncates", kDataTypeFloat, -2.9, kDataTypeInteger, true, -2},
      {"float beyond 64 bits fails", kDataTypeFloat, 1e30, kDataTypeInteger, false, 0},
      {"float 1e10 to integer: low 32 bits", kDataTypeFloat, 1e10, kDataTypeInteger, true,
       1410065408},
      {"NaN fails", kDataTypeFloat, std::numeric_limits<double>::quiet_NaN(), kDataTypeLargeInt,
       false, 0},
      {"boolean to float", kDataTypeBoolean, 7, kDataTypeFloat, true, 1.0},
      {"largeint to float", kDataTypeLargeInt, 9007199254740993.0, kDataTypeFloat, true,
       9007199254740992.0},
      {"time is no date", kDataTypeTime, 1000, kDataTypeDate, false, 0},
      {"timestamp is no float", kDataTypeTimestamp, 1000, kDataTypeFloat, false, 0},
      {"timestamp to date rounds the milliseconds", kDataTypeTimestamp,
       738945.0 * 86400000 - 0.4, kDataTypeDate, true, 738945},
      {"timestamp to time", kDataTypeTimestamp, 738945.0 * 86400000 + 1234.6, kDataTypeTime,
       true, 1235},
      {"date to timestamp", kDataTypeDate, 738945, kDataTypeTimestamp, true,
       738945.0 * 86400000},
      {"number to BLOB fails", kDataTypeInteger, 5, kDataTypeBlob, false, 0},
  };
  // Stores the table's double in the width of the source type and returns that width, which is
  // then passed to the conversion as the source size.
  const auto write = [](TFieldDataType type, double value, Scratch& buffer) -> std::uint16_t {
    switch (type) {
      case kDataTypeSmallInt: WriteInt16LE(static_cast<std::int16_t>(value), buffer); return 2;
      case kDataTypeWord:
      case kDataTypeBoolean: WriteUInt16LE(static_cast<std::uint16_t>(value), buffer); return 2;
      case kDataTypeInteger:
      case kDataTypeDate:
      case kDataTypeTime: WriteInt32LE(static_cast<std::int32_t>(value), buffer); return 4;
      case kDataTypeLargeInt: WriteInt64LE(static_cast<std::int64_t>(value), buffer); return 8;
      default: WriteDoubleLE(value, buffer); return 8;
    }
  };
  const auto read = [](TFieldDataType type, const Scratch& buffer) -> double {
    switch (type) {
      case kDataTypeSmallInt: return ReadInt16LE(buffer);
      case kDataTypeWord:
      case kDataTypeBoolean: return ReadUInt16LE(buffer);
      case kDataTypeInteger:
      case kDataTypeDate:
      case kDataTypeTime: return ReadInt32LE(buffer);
      case kDataTypeLargeInt: return static_cast<double>(ReadInt64LE(buffer));
      // The BLOB row only occurs as a failure, and reading all eight bytes as one integer shows
      // whether they were cleared.
      case kDataTypeBlob: return ReadInt64LE(buffer);
      default: return ReadDoubleLE(buffer);
    }
  };
  // Types not listed fall to eight bytes, so a row with a text or BCD target would need a case of
  // its own here and in the reader.
  const auto width = [](TFieldDataType type) -> std::uint16_t {
    switch (type) {
      case kDataTypeSmallInt:
      case kDataTypeWord:
      case kDataTypeBoolean: return 2;
      case kDataTypeInteger:
      case kDataTypeDate:
      case kDataTypeTime: return 4;
      default: return 8;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler is not zero, so target bytes that were left unwritten show up. A smallint of -2
    // fills two bytes, and the other six of the largeint result must be set by the conversion.
    Scratch buffer(513, 0xAB);
    const std::uint16_t size = write(c.src, c.value, buffer);
    EXPECT_EQ(ConvertFieldValue(c.src, size, 0, c.dest, width(c.dest), 0, buffer), c.ok);
    EXPECT_EQ(read(c.dest, buffer), c.expected);
  }
}

TEST(ConvertFieldValue, CurrencyRoundingAndOverflow) {
  // The exact binary value decides: 0.00025 lies just above the half and 0.00035, 0.01495 and
  // 0.00005 (scale 4: above) on either side; an exact half goes to the even neighbour.
  struct Rounding {
    double value;
    std::uint8_t scale;
    // Counts ten-thousandths. The value 0.01495 is 149.5 of them, but its double lies just below,
    // so scale 4 gives 149; scale 2 gives one hundredth, which is 100. The value 0.03125 is
    // exactly 312.5 and goes to the even 312, while 0.09375 is 937.5 and goes to 938.
    classlib::Currency currency;
  };
  const Rounding roundings[] = {
      {0.00025, 4, 3}, {0.00035, 4, 3},  {0.01495, 2, 100}, {0.01495, 4, 149},
      {0.00005, 4, 1}, {0.000125, 4, 1}, {0.000375, 4, 4},  {-0.00025, 4, -3},
      {0.03125, 4, 312}, {0.09375, 4, 938}, {-0.03125, 4, -312},
  };
  Scratch buffer;
  for (const Rounding& row : roundings) {
    SCOPED_TRACE(row.value);
    buffer = DoubleBuffer(row.value);
    ASSERT_TRUE(ConvertFieldValue(kDataTypeFloat, 8, 0, kDataTypeBcd, 34, row.scale, buffer));
    EXPECT_EQ(BcdOf(buffer), row.currency);
  }

  buffer = Scratch(513, 0);
  // The smallest whole number that overflows: a currency stores it times 10000, and
  // 922337203685478 * 10000 is above the 64-bit maximum.
  WriteInt64LE(std::numeric_limits<std::int64_t>::max() / 10000 + 1, buffer);
  EXPECT_FALSE(ConvertFieldValue(kDataTypeLargeInt, 8, 0, kDataTypeBcd, 34, 2, buffer));
  EXPECT_EQ(Scratch(buffer.begin(), buffer.begin() + 34), Scratch(34, 0));

  buffer = BcdBuffer(-129999, 4);
  ASSERT_TRUE(ConvertFieldValue(kDataTypeBcd, 34, 4, kDataTypeInteger, 4, 0, buffer));
  // The fraction of -12.9999 is dropped toward zero and not rounded to -13.
  EXPECT_EQ(ReadInt32LE(buffer), -12);
  // The conversion above has overwritten the record, so the source has to be written again.
  buffer = BcdBuffer(-129999, 4);
  ASSERT_TRUE(ConvertFieldValue(kDataTypeBcd, 34, 4, kDataTypeFloat, 8, 0, buffer));
  EXPECT_EQ(ReadDoubleLE(buffer), -12.9999);
}

TEST(ConvertFieldValue, TimeToTimestampTakesToday) {
  // A bare time has no date, so the conversion takes the current one. The clock has to be fixed
  // before the call for the result to be predictable.
  testing_support::ScopedMidYearClock clock;  // 2026-06-15
  Scratch buffer = Int32Buffer(3600000);
  ASSERT_TRUE(ConvertFieldValue(kDataTypeTime, 4, 0, kDataTypeTimestamp, 8, 0, buffer));
  Scratch expected;
  ASSERT_TRUE(FromText("2026-06-15 01:00", kDataTypeTimestamp, expected, 8));
  EXPECT_EQ(ReadDoubleLE(buffer), ReadDoubleLE(expected));
}

TEST(ConvertFieldValue, SameTypeBytesAndBlobSources) {
  Scratch buffer = TextBuffer("abcdefghij");
  // The target size includes the terminator, so a size of 5 keeps four characters.
  ASSERT_TRUE(ConvertFieldValue(kDataTypeString, 11, 0, kDataTypeString, 5, 0, buffer));
  EXPECT_EQ(Text(buffer), "abcd");

  buffer = TextBuffer("abcdefghij");
  ASSERT_TRUE(ConvertFieldValue(kDataTypeBytes, 10, 0, kDataTypeString, 4, 0, buffer));
  EXPECT_EQ(Text(buffer), "abc");
  buffer = TextBuffer("abcdefghij");
  EXPECT_FALSE(ConvertFieldValue(kDataTypeVarBytes, 10, 0, kDataTypeBlob, 6, 0, buffer));
  EXPECT_EQ(Text(buffer), "");
  // Only the six bytes of the target are cleared; the source byte right after them is still there.
  EXPECT_EQ(buffer[6], 'g');

  buffer = TextBuffer("abc");
  const Scratch before = buffer;
  // These three pairs report success without touching the buffer. The one comparison at the end
  // covers all of them because they run on the same bytes.
  EXPECT_TRUE(ConvertFieldValue(kDataTypeBlob, 4, 0, kDataTypeInteger, 4, 0, buffer));
  EXPECT_TRUE(ConvertFieldValue(kDataTypeUInt32, 4, 0, kDataTypeInteger, 4, 0, buffer));
  EXPECT_TRUE(ConvertFieldValue(kDataTypeString, 4, 0, kDataTypeBytes, 4, 0, buffer));
  EXPECT_EQ(buffer, before);
}

TEST(ConvertFieldValue, ResultThatDoesNotFitTheBufferFails) {
  // The text "-1234567" needs eight characters and a terminator, more than the six bytes of the
  // buffer. The result must be an empty text and not a shortened number.
  Scratch buffer(6, 0);
  WriteInt32LE(-1234567, buffer);
  EXPECT_FALSE(ConvertFieldValue(kDataTypeInteger, 4, 0, kDataTypeString, 6, 0, buffer));
  EXPECT_EQ(buffer[0], 0);
  // The declared source of four bytes is larger than the buffer itself, so this fails although the
  // two-byte result would fit.
  Scratch tiny(2, 0);
  EXPECT_FALSE(ConvertFieldValue(kDataTypeInteger, 4, 0, kDataTypeSmallInt, 2, 0, tiny));
}

TEST(ValueConversion, NormalisersAndReaders) {
  EXPECT_EQ(NormalizeBoolean(0), 0);
  EXPECT_EQ(NormalizeBoolean(1), 1);
  // Different patterns for true all become 1, so two true values compare as equal afterwards.
  EXPECT_EQ(NormalizeBoolean(0xFFFF), 1);
  EXPECT_EQ(NormalizeCompareResult(-7), -1);
  EXPECT_EQ(NormalizeCompareResult(0), 0);
  EXPECT_EQ(NormalizeCompareResult(42), 1);

  Scratch buffer(34, 0);
  // This is 2^53 + 1, the first integer a double cannot hold. Where long double is wider than
  // double, the next check fails if the value passes through a double. Its low 32 bits are 1,
  // which is what IntegerArgumentValue returns.
  WriteInt64LE(9007199254740993LL, buffer);
  EXPECT_EQ(NumericValueToFloat(kDataTypeLargeInt, buffer), 9007199254740993.0L);
  EXPECT_EQ(IntegerArgumentValue(kDataTypeLargeInt, buffer), 1);
  WriteInt16LE(-3, buffer);
  EXPECT_EQ(IntegerArgumentValue(kDataTypeSmallInt, buffer), -3);
  // The same bytes that give -3 as a smallint give 65536 - 3 as a word.
  EXPECT_EQ(IntegerArgumentValue(kDataTypeWord, buffer), 65533);
  // A float is not converted to an integer argument; the result is 0 whatever the bytes hold.
  EXPECT_EQ(IntegerArgumentValue(kDataTypeFloat, buffer), 0);
  classlib::WriteBcd(CurrencyToBcd(2, 125000), buffer);
  EXPECT_EQ(NumericValueToFloat(kDataTypeBcd, buffer), 12.5L);
  // A record of zeros, which is what a failed conversion to BCD leaves behind, reads as 0 and
  // raises no error.
  EXPECT_EQ(NumericValueToFloat(kDataTypeBcd, Scratch(34, 0)), 0.0L);
}

}  // namespace value_conversion_test
}  // namespace dbe
