// Rounding and truncation to a number of decimals behind the query language's ROUND and
// TRUNCATE, for floats and for currency (a 64-bit count of ten-thousandths).
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/currency.h"

namespace dbe {

// Decimals above 20 count as 20; negative decimals work on tens, hundreds and so on. The
// value is cut at the decimal digit of its shortest exact text, so the result is what decimal
// arithmetic gives (2.675 rounds to 2.68, 0.29 truncates to 0.29). Halves round away from zero;
// truncation is toward zero. 0, infinities and NaN come back unchanged; a result beyond the
// double range is the infinity of its sign.
double TruncateFloat(std::int32_t decimals, double x);
double RoundFloat(std::int32_t decimals, double x);

// Decimals above 4 count as 4 and below 0 as 0 (whole units). Rounding halves away from zero;
// a rounded value beyond the currency range raises classlib::EBcdOverflowException.
classlib::Currency TruncateCurrency(std::int32_t decimals, classlib::Currency c);
classlib::Currency RoundCurrency(std::int32_t decimals, classlib::Currency c);

// The class library's general text of a float (FloatToStr).
std::string ExtendedToStr(long double x);

}  // namespace dbe
