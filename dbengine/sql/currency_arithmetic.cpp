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
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  __int128 quotient = numerator / denominator;
  const __int128 rest = numerator % denominator;  // sign of the numerator
  const __int128 twice = (rest < 0 ? -rest : rest) * 2;
  if (twice > denominator || (twice == denominator && (quotient & 1) != 0)) {
    quotient += rest < 0 ? -1 : 1;
  }
  return CheckedCurrency(quotient);
}

bool FloatToCurrency(double x, classlib::Currency& currency) {
  if (!std::isfinite(x)) return false;
  const double scaled = x * static_cast<double>(classlib::kCurrencyScale);
  // scaled + error is the exact product: the fused multiply-add rounds only once.
  const double error = std::fma(x, static_cast<double>(classlib::kCurrencyScale), -scaled);
  if (!(scaled >= -9223372036854775808.0 && scaled <= 9223372036854775808.0)) return false;
  const double nearest = std::nearbyint(scaled);  // ties to even on the rounded product
  __int128 result = static_cast<__int128>(nearest);
  const double offset = scaled - nearest;  // exact: both lie within one unit
  if (offset == 0.5) {
    if (error > 0) ++result;  // above the half: up; exactly the half: the even neighbour stays
  } else if (offset == -0.5) {
    if (error < 0) --result;
  } else if (offset == 0 && error != 0) {
    // A product so large that its rounding step exceeds one unit: the error holds whole units.
    const double units = std::floor(error);
    const double rest = error - units;
    result += static_cast<__int128>(units);
    if (rest > 0.5 || (rest == 0.5 && (result & 1) != 0)) ++result;
  }
  if (result > std::numeric_limits<std::int64_t>::max() ||
      result < std::numeric_limits<std::int64_t>::min()) {
    return false;
  }
  currency = static_cast<classlib::Currency>(result);
  return true;
}

}  // namespace dbe
