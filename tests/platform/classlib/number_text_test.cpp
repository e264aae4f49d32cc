/*
 * Checks conversions between text and integers, doubles, four-decimal Currency values and
 * binary-coded decimal records. The text tests run tables of rows through the Try functions, which
 * answer false for text they refuse, while StrToInt and StrToFloat throw EConvertError instead.
 * The tests of decimal text first create a ScopedFormatSettings, because the decimal separator is
 * a shared setting that decides what is read and written. The BCD tests take a Currency to record
 * bytes and back, looking at single digits on the way.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "platform/classlib/bcd.h"
#include "platform/classlib/convert_error.h"
#include "platform/classlib/currency_text.h"
#include "platform/classlib/float_text.h"
#include "platform/classlib/integer_text.h"
#include "support/scoped_format_settings.h"

namespace {

using namespace classlib;

// Leading spaces and a plus sign are accepted, but a trailing space, an exponent or a hex prefix
// is refused. 2147483648 is one past the largest 32-bit value and must fail rather than wrap.
TEST(IntegerText, ReadsDecimalWithinRange) {
  struct Row {
    const char* text;
    bool ok;
    std::int32_t value;
  } const rows[] = {
      {"0", true, 0},           {"  -12", true, -12},      {"+7", true, 7},
      {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0}, {"", false, 0},            {"12 ", false, 0},
      {"1e3", false, 0},        {"-", false, 0},           {"0x10", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // No row expects -99, so a call that returned true without storing a number would be noticed.
    std::int32_t value = -99;
    EXPECT_EQ(TryStrToInt(row.text, value), row.ok);
    if (row.ok) {
      EXPECT_EQ(value, row.value);
    }
  }
  std::int64_t wide = 0;
  // The smallest 64-bit value has a magnitude one above the largest, so these digits are valid
  // only with the minus sign.
  EXPECT_TRUE(TryStrToInt64("-9223372036854775808", wide));
  EXPECT_EQ(wide, std::numeric_limits<std::int64_t>::min());
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", wide));
  EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_THROW(StrToInt("x"), EConvertError);
}

// Up to 15 significant digits are written. 123456789012345 stays plain while 1e15 gets an
// exponent, and at the small end 0.0001 stays plain while 1e-5 does not.
TEST(FloatText, GeneralFormatWithTheSettingsSeparator) {
  testing_support::ScopedFormatSettings settings;
  settings->DecimalSeparator = ',';
  struct Row {
    double value;
    const char* text;
  } const rows[] = {
      {0.0, "0"},          {1.5, "1,5"},        {-2.25, "-2,25"},      {0.1, "0,1"},
      {1e20, "1E20"},      {1.5e-7, "1,5E-7"},  {0.0001, "0,0001"},    {1e-5, "1E-5"},
      {123456789012345.0, "123456789012345"},   {1e15, "1E15"},        {100, "100"},
      {1.0 / 3, "0,333333333333333"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FloatToStr(row.value), row.text);
    // Text cut to 15 digits need not give back the same double, so the tolerance is relative. For
    // the value 0 it is 0, and the result must be exact.
    EXPECT_NEAR(StrToFloat(row.text), row.value, std::fabs(row.value) * 1e-14);
  }
}

TEST(FloatText, ReadsOnlyTheSettingsSeparator) {
  testing_support::ScopedFormatSettings settings;
  settings->DecimalSeparator = ',';
  double value = 0;
  EXPECT_TRUE(TryStrToFloat(" -1,5e2 ", value));
  EXPECT_EQ(value, -150);
  EXPECT_FALSE(TryStrToFloat("1.5", value));
  EXPECT_FALSE(TryStrToFloat("1,5,0", value));
  EXPECT_FALSE(TryStrToFloat("1e", value));
  // The form is valid but the number is beyond a double's range: it is refused, not read as
  // infinity.
  EXPECT_FALSE(TryStrToFloat("1e999", value));
  EXPECT_FALSE(TryStrToFloat("inf", value));
  EXPECT_FALSE(TryStrToFloat("", value));
  EXPECT_THROW(StrToFloat("abc"), EConvertError);
}

// A Currency counts ten-thousandths, so "1.5" is 15000. A fifth decimal rounds half away from
// zero: 0.00005 gives 1, -0.00005 gives -1 and 0.00004 gives 0.
TEST(CurrencyText, ExactFourDecimals) {
  testing_support::ScopedFormatSettings settings;
  struct Row {
    const char* text;
    bool ok;
    Currency value;
  } const rows[] = {
      {"1.5", true, 15000},     {"-0.0001", true, -1},    {"12", true, 120000},
      {"0.00005", true, 1},     {"-0.00005", true, -1},   {"0.00004", true, 0},
      {"1.5e3", true, 15000000}, {"922337203685477.5807", true, std::numeric_limits<Currency>::max()},
      {"-922337203685477.5808", true, std::numeric_limits<Currency>::min()},
      {"922337203685477.5808", false, 0}, {"1,5", false, 0}, {"0e99999", true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Currency value = -99;
    EXPECT_EQ(TryStrToCurr(row.text, value), row.ok);
    if (row.ok) {
      EXPECT_EQ(value, row.value);
    }
  }
  EXPECT_EQ(CurrToStr(15000), "1.5");
  EXPECT_EQ(CurrToStr(-1), "-0.0001");
  EXPECT_EQ(CurrToStr(120000), "12");
  EXPECT_EQ(CurrToStr(std::numeric_limits<Currency>::min()), "-922337203685477.5808");
}

// Two decimals cannot hold -12.3456, so it is rounded to -12.35 and comes back as -123500, not
// -123456.
TEST(Bcd, CurrencyRoundTripsThroughTheRecordBytes) {
  const TBcd bcd = CurrToBCD(-123456, 32, 2);  // -12.3456 at 2 decimals
  std::uint8_t bytes[kBcdSize] = {};
  WriteBcd(bcd, bytes);
  EXPECT_EQ(bytes[0], 32);
  // The sign is the top bit of the second byte, and the number of decimals sits below it.
  EXPECT_EQ(bytes[1], 0x80 | 2);
  // 30 integer digits "...0012" and the decimals "35": the last byte pair holds 3 and 5.
  EXPECT_EQ(bytes[2 + 14], 0x12);
  EXPECT_EQ(bytes[2 + 15], 0x35);
  Currency value = 0;
  ASSERT_TRUE(BCDToCurr(ReadBcd(bytes), value));
  EXPECT_EQ(value, -123500);
  EXPECT_THROW(ReadBcd(std::span<const std::uint8_t>(bytes, 33)), EConvertError);
}

TEST(Bcd, DecimalsPastTheFourthRoundAndMalformedRecordsFail) {
  TBcd bcd = CurrToBCD(10000, 10, 6);  // 1.000000
  // Ten digits with six decimals leave four integer digits, 0 to 3, so digit 8 is the fifth
  // decimal. 1.00005 is 10000.5 ten-thousandths, which rounds to 10001.
  bcd.Fraction[4] = 0x50;              // digit 8, the fifth decimal: 1.00005
  Currency value = 0;
  ASSERT_TRUE(BCDToCurr(bcd, value));
  EXPECT_EQ(value, 10001);
  // The high half of this byte is now 10, which is no decimal digit, so the conversion returns
  // false.
  bcd.Fraction[0] = 0xA0;
  EXPECT_FALSE(BCDToCurr(bcd, value));
  // The largest Currency needs 15 integer digits and 4 decimals, 19 in all, and cannot fit in 10.
  // The next call asks for more decimals than digits.
  EXPECT_THROW(CurrToBCD(std::numeric_limits<Currency>::max(), 10, 4), EBcdOverflowException);
  EXPECT_THROW(CurrToBCD(1, 32, 33), EBcdOverflowException);
}

}  // namespace
