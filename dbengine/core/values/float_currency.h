// A double as currency (a 64-bit count of ten-thousandths), rounded the way the engine rounds
// everywhere: to nearest, ties to even, on the exact binary value.
#pragma once

#include "platform/classlib/currency.h"

namespace dbe {

// The exact binary value of x times 10,000, rounded to nearest with ties to even (so 0.01495,
// which is slightly below the half as a double, gives 149). False for NaN, infinities and values
// beyond the currency range.
bool FloatToCurrency(double x, classlib::Currency& currency);

}  // namespace dbe
