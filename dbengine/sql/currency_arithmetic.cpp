/*
 * Narrows 128-bit intermediate results to currency, so that sums, products and quotients can be
 * formed exactly and checked once at the end.
 */
#include "dbengine/sql/currency_arithmetic.h"

#include <cmath>
#include <limits>

#include "dbengine/sql/math_error.h"

namespace dbe {

classlib::Currency CheckedCurrency(__int128 value) {
  if (value > std::numeric_limits<std::int64_t>::max() ||
      value < std::numeric_limits<std::int64_t>::min()) {
    throw EOverflow();
  }
  return static_cast<classlib::Currency>(value);
}

classlib::Currency DivideRounded(__int128 numerator, __int128 denominator) {
  // A positive denominator lets the rounding test below compare magnitudes.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  __int128 quotient = numerator / denominator;
  const __int128 rest = numerator % denominator;  // sign of the numerator
  const __int128 twice = (rest < 0 ? -rest : rest) * 2;
  // Ties go to the even quotient: 5 / 2 stays 2, 7 / 2 becomes 4 and -7 / 2 becomes -4.
  if (twice > denominator || (twice == denominator && (quotient & 1) != 0)) {
    quotient += rest < 0 ? -1 : 1;
  }
  return CheckedCurrency(quotient);
}

}  // namespace dbe
