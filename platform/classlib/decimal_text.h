// The shape of a decimal number text that the float and currency readers share: blanks, an
// optional sign, digits with at most one decimal separator (at least one digit), an optional
// exponent "E" or "e" with an optional sign and digits, blanks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace classlib {

struct TDecimalText {
  bool Negative = false;
  std::string Digits;        // without leading zeros; empty for zero
  std::int64_t Exponent = 0; // the value is Digits x 10^Exponent
};

// False when the text does not have the shape (or its exponent is absurdly long).
bool ScanDecimalText(std::string_view text, char decimal_separator, TDecimalText& number);

}  // namespace classlib
