#include "dbengine/core/values/float_currency.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace dbe {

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
