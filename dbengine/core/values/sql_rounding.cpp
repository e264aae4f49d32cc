#include "dbengine/core/values/sql_rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/classlib/bcd.h"
#include "platform/classlib/float_text.h"

namespace dbe {

namespace {

constexpr std::int32_t kMaxFloatDecimals = 20;
// Below this every finite double is less than half a unit, so the digit arithmetic stays small.
constexpr std::int32_t kMinFloatDecimals = -400;

// A positive finite double as its shortest round-trip digits: value = 0.digits x 10^exponent.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

DecimalDigits ToDecimalDigits(double magnitude) {
  char text[64];
  const auto result =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  const std::string_view written(text, static_cast<std::size_t>(result.ptr - text));
  const std::size_t e = written.find('e');
  DecimalDigits number;
  for (char c : written.substr(0, e)) {
    if (c != '.') number.digits += c;
  }
  int exponent = 0;
  std::from_chars(written.data() + e + 1 + (written[e + 1] == '+' ? 1 : 0),
                  written.data() + written.size(), exponent);
  number.exponent = exponent + 1;
  return number;
}

double FromDecimalDigits(bool negative, const DecimalDigits& number) {
  if (number.digits.empty()) return 0.0;
  const std::string text = (negative ? "-0." : "0.") + number.digits + "e" +
                           std::to_string(number.exponent);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Only overflow can happen: the result is a multiple of a unit that a finite input reached.
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  return value;
}

// Cuts the digits after the decimal place "decimals" (digit k of 0.digits x 10^e stands for
// 10^(e - k)), optionally rounding half up in magnitude.
double CutDecimals(std::int32_t decimals, double x, bool round_half) {
  if (x == 0 || !std::isfinite(x)) return x;
  decimals = std::clamp(decimals, kMinFloatDecimals, kMaxFloatDecimals);
  DecimalDigits number = ToDecimalDigits(std::fabs(x));
  const std::int64_t keep = std::int64_t{number.exponent} + decimals;
  if (keep >= static_cast<std::int64_t>(number.digits.size())) return x;
  bool carry = false;
  if (keep < 0) {
    number.digits.clear();
  } else {
    carry = round_half && number.digits[static_cast<std::size_t>(keep)] >= '5';
    number.digits.resize(static_cast<std::size_t>(keep));
  }
  if (carry) {
    std::size_t i = number.digits.size();
    while (i > 0 && number.digits[i - 1] == '9') number.digits[--i] = '0';
    if (i == 0) {
      number.digits.insert(number.digits.begin(), '1');
      ++number.exponent;
    } else {
      ++number.digits[i - 1];
    }
  }
  return FromDecimalDigits(x < 0, number);
}

std::int64_t CurrencyUnit(std::int32_t decimals) {
  static constexpr std::int64_t kUnits[] = {10000, 1000, 100, 10, 1};
  return kUnits[std::clamp(decimals, 0, classlib::kCurrencyDecimals)];
}

}  // namespace

double TruncateFloat(std::int32_t decimals, double x) { return CutDecimals(decimals, x, false); }

double RoundFloat(std::int32_t decimals, double x) { return CutDecimals(decimals, x, true); }

classlib::Currency TruncateCurrency(std::int32_t decimals, classlib::Currency c) {
  const std::int64_t unit = CurrencyUnit(decimals);
  return c - c % unit;
}

classlib::Currency RoundCurrency(std::int32_t decimals, classlib::Currency c) {
  const std::int64_t unit = CurrencyUnit(decimals);
  const std::int64_t whole = c / unit;
  const std::int64_t rest = c % unit;
  std::int64_t units = whole;
  // |rest| * 2 >= unit, written without overflow.
  if (rest >= unit - rest && rest > 0) ++units;
  if (-rest >= unit + rest && rest < 0) --units;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // The currency's own limits round beyond its range: refused, as CurrencyToBcd refuses them.
  if (units > kMax / unit || units < kMin / unit) {
    throw classlib::EBcdOverflowException("Currency overflow");
  }
  return units * unit;
}

std::string ExtendedToStr(long double x) {
  return classlib::FloatToStr(static_cast<double>(x));
}

}  // namespace dbe
