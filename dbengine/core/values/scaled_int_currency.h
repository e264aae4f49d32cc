// The decimal values of older table versions: a 64-bit integer whose last decimal digit is the
// number of decimals of the digits before it (12345 is 0.1234, 15002 is 15.00).
#pragma once

#include <cstdint>

#include "platform/classlib/currency.h"

namespace dbe {

// The value as currency (read with the class library's currency reader, so decimals past the
// fourth round); 0 when no currency text can be formed.
classlib::Currency ScaledIntToCurrency(std::int64_t value);

}  // namespace dbe
