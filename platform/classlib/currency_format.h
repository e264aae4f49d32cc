// Currency in fixed notation with a chosen number of decimals, under the process format
// settings' decimal separator (no thousands separators).
#pragma once

#include <string>

#include "platform/classlib/currency.h"

namespace classlib {

// Fewer than four decimals round half away from zero; more than four are padded with zeros;
// negative digits count as 0. "-" leads a negative value.
std::string CurrToStrF(Currency value, int digits);

}  // namespace classlib
