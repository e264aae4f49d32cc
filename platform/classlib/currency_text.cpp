/*
 * Converts currency, held as a signed 64-bit count of ten-thousandths, to and from decimal text
 * with integer arithmetic only. Both directions work on an unsigned magnitude and treat the sign
 * apart, so the lowest 64-bit value converts too. StrToCurr is TryStrToCurr with failure turned
 * into an exception.
 */
#include "platform/classlib/currency_text.h"

#include <cstdint>
#include <limits>

#include "platform/classlib/convert_error.h"
#include "platform/classlib/decimal_text.h"
#include "platform/classlib/format_settings.h"
#include "platform/classlib/integer_text.h"

namespace classlib {

std::string CurrToStr(Currency value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string text = negative ? "-" : "";
  text += IntToStr(static_cast<std::int64_t>(magnitude / kCurrencyScale));
  std::uint64_t fraction = magnitude % kCurrencyScale;
  if (fraction != 0) {
    // Filled from the last digit back, so inner zeros survive: 10500 leaves 500, which becomes
    // 0500 and is then trimmed to 05.
    std::string decimals(kCurrencyDecimals, '0');
    for (int i = kCurrencyDecimals - 1; i >= 0; --i) {
      decimals[static_cast<std::size_t>(i)] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    while (decimals.back() == '0') decimals.pop_back();
    text += FormatSettings().DecimalSeparator;
    text += decimals;
  }
  return text;
}

bool TryStrToCurr(std::string_view text, Currency& value) {
  TDecimalText number;
  if (!ScanDecimalText(text, FormatSettings().DecimalSeparator, number)) return false;
  // Digits x 10^(Exponent + 4) ten-thousandths.
  std::int64_t shift = number.Exponent + kCurrencyDecimals;
  std::string digits = number.Digits;
  bool round_up = false;
  if (shift < 0) {
    const std::int64_t cut = -shift;
    if (cut > static_cast<std::int64_t>(digits.size())) {
      digits.clear();
    } else {
      const std::size_t keep = digits.size() - static_cast<std::size_t>(cut);
      // The first dropped digit decides: 123456 with shift -1 keeps 12345 and rounds up to 12346.
      // When the cut takes exactly all digits the first one still counts, so a lone 5 becomes 1.
      round_up = digits[keep] >= '5';
      digits.resize(keep);
    }
    shift = 0;
  }
  if (digits.empty()) {
    // Zero needs no scaling whatever its exponent. Otherwise the 19-digit limit keeps the
    // accumulation below 10^19, within 64 unsigned bits.
    shift = 0;
  } else if (static_cast<std::int64_t>(digits.size()) + shift > 19) {
    return false;
  }
  std::uint64_t magnitude = 0;
  for (char c : digits) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  for (std::int64_t i = 0; i < shift; ++i) {
    if (magnitude > std::numeric_limits<std::uint64_t>::max() / 10) return false;
    magnitude *= 10;
  }
  if (round_up) ++magnitude;
  constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
  // The negative range reaches one further, to 2^63.
  if (magnitude > kMaxPositive + (number.Negative ? 1 : 0)) return false;
  value = number.Negative ? static_cast<Currency>(0 - magnitude) : static_cast<Currency>(magnitude);
  return true;
}

Currency StrToCurr(std::string_view text) {
  Currency value = 0;
  if (!TryStrToCurr(text, value)) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  }
  return value;
}

}  // namespace classlib
