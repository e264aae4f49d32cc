/*
 * Checks that CurrToStrF turns a Currency, a 64-bit count of ten-thousandths, into text with a
 * chosen number of digits and the current decimal separator.
 */
#include "platform/classlib/currency_format.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/scoped_format_settings.h"

namespace classlib {
namespace {

TEST(CurrToStrF, FixedNotation) {
  testing_support::ScopedFormatSettings settings;
  struct Case {
    Currency value;
    int digits;
    const char* expected;
  };
  // Halves round away from zero: 12350 is 1.235 and gives 1.24. A value that rounds to zero loses
  // its sign, so -40, or -0.004, gives 0.00.
  const Case cases[] = {
      {125000, 2, "12.50"},   {125000, 0, "13"},      {-125000, 0, "-13"},
      {12345, 2, "1.23"},     {12350, 2, "1.24"},     {-12350, 2, "-1.24"},
      {12345, 6, "1.234500"}, {0, 2, "0.00"},         {-40, 2, "0.00"},
      {std::numeric_limits<Currency>::min(), 4, "-922337203685477.5808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(CurrToStrF(c.value, c.digits), c.expected);
  }
  settings->DecimalSeparator = ',';
  EXPECT_EQ(CurrToStrF(125000, 2), "12,50");
}

}  // namespace
}  // namespace classlib
