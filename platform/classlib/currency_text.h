// Text of currency values under the process format settings' decimal separator.
#pragma once

#include <string>
#include <string_view>

#include "platform/classlib/currency.h"

namespace classlib {

// The shortest exact text: no trailing zeros after the separator, none at all for a whole value.
std::string CurrToStr(Currency value);

// Reads the float syntax exactly (no binary rounding); digits past the fourth decimal round
// half away from zero. False for bad text or a value outside the currency range.
bool TryStrToCurr(std::string_view text, Currency& value);
// Raises EConvertError "'<text>' is not a valid floating point value".
Currency StrToCurr(std::string_view text);

}  // namespace classlib
