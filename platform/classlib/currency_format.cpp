/*
 * Formats a currency with a fixed number of decimals in integer arithmetic alone, rounding halves
 * away from zero.
 */
#include "platform/classlib/currency_format.h"

#include <algorithm>
#include <cstdint>

#include "platform/classlib/format_settings.h"

namespace classlib {

std::string CurrToStrF(Currency value, int digits) {
  digits = std::max(digits, 0);
  const bool negative = value < 0;
  // Magnitude in ten-thousandths; unsigned so that the smallest currency has one too.
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const int kept = std::min(digits, kCurrencyDecimals);
  // The unit is the weight of the last kept decimal. For 12350 with two digits it is 100, giving
  // 123 and a remainder of 50, which rounds up to 124 and prints 1.24 with a point as separator.
  std::uint64_t unit = 1;
  for (int i = kept; i < kCurrencyDecimals; ++i) unit *= 10;
  std::uint64_t units = magnitude / unit;
  if ((magnitude % unit) * 2 >= unit && unit > 1) ++units;
  std::string fraction(static_cast<std::size_t>(kept), '0');
  for (int i = kept - 1; i >= 0; --i) {
    fraction[static_cast<std::size_t>(i)] = static_cast<char>('0' + units % 10);
    units /= 10;
  }
  // A value that rounds to zero loses its sign: -49 with two digits gives 0.00.
  std::string text = (negative && (units != 0 || fraction.find_first_not_of('0') !=
                                                     std::string::npos))
                         ? "-"
                         : "";
  text += std::to_string(units);
  if (digits > 0) {
    text += FormatSettings().DecimalSeparator;
    text += fraction;
    // Decimals beyond the fourth are zeros.
    text.append(static_cast<std::size_t>(digits - kept), '0');
  }
  return text;
}

}  // namespace classlib
