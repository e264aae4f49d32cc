// Currency (a 64-bit count of ten-thousandths) as BCD arithmetic and conversion use it: exact
// products and quotients rounded to nearest with ties to even, as the engine rounds everywhere,
// and an overflow error instead of a wrapped value.
#pragma once

#include <cstdint>

#include "dbengine/core/values/float_currency.h"
#include "platform/classlib/currency.h"

namespace dbe {

// value x 10,000, exactly.
constexpr __int128 WholeToCurrency(std::int64_t value) {
  return __int128{value} * classlib::kCurrencyScale;
}

// The value as currency; raises EOverflow beyond the 64-bit range.
classlib::Currency CheckedCurrency(__int128 value);

// numerator / denominator rounded to nearest, ties to even; raises EOverflow beyond the
// currency range. Requires: denominator != 0.
classlib::Currency DivideRounded(__int128 numerator, __int128 denominator);

}  // namespace dbe
