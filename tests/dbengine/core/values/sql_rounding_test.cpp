/*
 * Checks rounding and truncation to a number of decimals, for doubles and for Currency, an integer
 * count of ten-thousandths. Rounding takes a half away from zero and truncation drops digits
 * toward zero; negative decimals work on tens and thousands for doubles but count as 0 for
 * Currency. A rounded double may overflow to infinity, whereas a Currency result out of range
 * raises EBcdOverflowException. The conversion between Currency and BCD is held to the same
 * limits.
 */
#include "dbengine/core/values/sql_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dbengine/core/values/bcd_currency.h"
#include "platform/classlib/bcd.h"

namespace dbe {
namespace {

TEST(SqlRounding, Floats) {
  struct Case {
    const char* name;
    std::int32_t decimals;
    double x;
    // The results follow the decimal digits and not the binary value. The double nearest to 1.005
    // lies slightly below it, yet it rounds to 1.01; and 0.29 * 100 is just under 29 in binary,
    // yet truncation keeps 0.29.
    double rounded, truncated;
  };
  const Case cases[] = {
      {"zero", 2, 0.0, 0.0, 0.0},
      {"half up", 0, 2.5, 3.0, 2.0},
      {"negative half away from zero", 0, -2.5, -3.0, -2.0},
      {"below half", 0, 2.49, 2.0, 2.0},
      {"two decimals, half", 2, 1.005, 1.01, 1.0},
      {"two decimals, negative half", 2, -1.005, -1.01, -1.0},
      {"decimal truncation is exact", 2, 0.29, 0.29, 0.29},
      {"carry into a new digit", 1, 9.96, 10.0, 9.9},
      {"tens", -1, 15.0, 20.0, 10.0},
      {"beyond the value", -3, 499.0, 0.0, 0.0},
      {"already short enough", 3, 1.5, 1.5, 1.5},
      {"tiny", 20, 1.5e-21, 0.0, 0.0},
      {"tiny half", 20, 5e-21, 1e-20, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RoundFloat(c.decimals, c.x), c.rounded);
    EXPECT_EQ(TruncateFloat(c.decimals, c.x), c.truncated);
  }
}

TEST(SqlRounding, FloatDecimalsAboveTwentyCountAsTwenty) {
  // At 20 decimals this truncates to 1.23456e-15. Honouring 25 decimals would keep five more
  // digits and the comparisons would fail.
  const double x = 1.234567890123456789e-15;
  EXPECT_EQ(TruncateFloat(25, x), TruncateFloat(20, x));
  EXPECT_EQ(RoundFloat(25, x), RoundFloat(20, x));
  EXPECT_EQ(TruncateFloat(20, 5.5e-21), 0.0);
}

TEST(SqlRounding, FloatSpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(RoundFloat(2, inf), inf);
  // NaN is unequal even to itself, so EXPECT_EQ cannot be used.
  EXPECT_TRUE(std::isnan(RoundFloat(2, std::nan(""))));
  // In units of 1e308 the value 1.7 rounds to 2, and 2e308 is above the largest double.
  EXPECT_EQ(RoundFloat(-308, 1.7e308), inf);
  EXPECT_EQ(RoundFloat(-308, -1.7e308), -inf);
  // Negative zero equals zero in a comparison, so only the sign bit shows that -0.4 becomes plain
  // 0.
  EXPECT_FALSE(std::signbit(RoundFloat(0, -0.4)));
}

TEST(SqlRounding, Currency) {
  struct Case {
    const char* name;
    std::int32_t decimals;
    classlib::Currency c;
    classlib::Currency rounded, truncated;
  };
  const Case cases[] = {
      {"zero", 2, 0, 0, 0},
      {"1.2345 to 2", 2, 12345, 12300, 12300},
      {"1.2350 to 2: half away from zero", 2, 12350, 12400, 12300},
      {"-1.2350 to 2", 2, -12350, -12400, -12300},
      {"2.5 to whole units", 0, 25000, 30000, 20000},
      {"-2.5 to whole units", 0, -25000, -30000, -20000},
      {"negative decimals count as 0", -2, 25000, 30000, 20000},
      {"four decimals change nothing", 4, 12345, 12345, 12345},
      {"six decimals count as four", 6, 12345, 12345, 12345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RoundCurrency(c.decimals, c.c), c.rounded);
    EXPECT_EQ(TruncateCurrency(c.decimals, c.c), c.truncated);
  }
}

TEST(SqlRounding, CurrencyRoundedBeyondItsRangeIsRefused) {
  constexpr classlib::Currency kMax = std::numeric_limits<std::int64_t>::max();
  constexpr classlib::Currency kMin = std::numeric_limits<std::int64_t>::min();
  // The largest value ends in 5807 ten-thousandths, so rounding to whole units goes up and passes
  // the 64-bit limit. The smallest ends in 5808 and does the same downward.
  EXPECT_THROW(RoundCurrency(0, kMax), classlib::EBcdOverflowException);
  EXPECT_THROW(RoundCurrency(0, kMin), classlib::EBcdOverflowException);
  EXPECT_EQ(RoundCurrency(3, kMax - 7), kMax - 7 - 0);  // ...5800 stays
  // Truncation moves toward zero and therefore cannot leave the range, so even the extremes are
  // accepted.
  EXPECT_EQ(TruncateCurrency(0, kMax), kMax / 10000 * 10000);
  EXPECT_EQ(TruncateCurrency(0, kMin), kMin / 10000 * 10000);
  // CurrencyToBcd refuses the same values, so every record it makes reads back.
  EXPECT_THROW(CurrencyToBcd(0, kMax), classlib::EBcdOverflowException);
  EXPECT_THROW(CurrencyToBcd(0, kMin), classlib::EBcdOverflowException);
  EXPECT_EQ(BcdToCurrency(CurrencyToBcd(4, kMax)), kMax);
  // Taking off 5000 leaves a fraction of 0807, which rounds down. The result is the value without
  // its last 5807 units.
  EXPECT_EQ(BcdToCurrency(CurrencyToBcd(0, kMax - 5000)), kMax - 5807);
}

TEST(SqlRounding, ExtendedToStrIsTheGeneralText) {
  EXPECT_EQ(ExtendedToStr(1.5L), "1.5");
  EXPECT_EQ(ExtendedToStr(100.0L), "100");
}

}  // namespace
}  // namespace dbe
