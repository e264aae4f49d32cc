/*
 * Converts doubles to text and back with the decimal separator from the format settings. Both
 * directions use the locale-free charconv routines on a plain form, and only the separator is
 * taken from the settings.
 */
#include "platform/classlib/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/classlib/convert_error.h"
#include "platform/classlib/decimal_text.h"
#include "platform/classlib/format_settings.h"
#include "platform/classlib/integer_text.h"

namespace classlib {

namespace {

constexpr int kGeneralPrecision = 15;

}  // namespace

// Fifteen digits do not always identify a double, so text read back may differ from the original:
// 0.1 + 0.2 gives "0.3". Negative zero gives "0".
std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // "d.dddddddddddddde+XX": 15 significant digits, correctly rounded.
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific, kGeneralPrecision - 1);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e_at = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e_at)) {
    if (c != '.') digits.push_back(c);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // Digits before the decimal point.
  const int exponent = std::atoi(std::string(scientific.substr(e_at + 1)).c_str()) + 1;
  const char separator = FormatSettings().DecimalSeparator;

  std::string text = value < 0 ? "-" : "";
  // Here exponent counts the digits before the decimal point: 1e15 has 16 and prints as "1E15",
  // 0.0001 has -3 and stays fixed, 0.00001 has -4 and prints as "1E-5".
  if (exponent > kGeneralPrecision || exponent < -3) {
    text += digits[0];
    if (digits.size() > 1) {
      text += separator;
      text += digits.substr(1);
    }
    text += 'E';
    text += IntToStr(exponent - 1);
  } else if (exponent <= 0) {
    text += '0';
    text += separator;
    text.append(static_cast<std::size_t>(-exponent), '0');
    // Digits "12" with exponent -1 give "0.012".
    text += digits;
  } else if (static_cast<std::size_t>(exponent) >= digits.size()) {
    text += digits;
    // Digits "12" with exponent 4 give "1200".
    text.append(static_cast<std::size_t>(exponent) - digits.size(), '0');
  } else {
    text += digits.substr(0, static_cast<std::size_t>(exponent));
    text += separator;
    text += digits.substr(static_cast<std::size_t>(exponent));
  }
  return text;
}

// On failure value is left unchanged.
bool TryStrToFloat(std::string_view text, double& value) {
  TDecimalText number;
  if (!ScanDecimalText(text, FormatSettings().DecimalSeparator, number)) return false;
  if (number.Digits.empty()) {
    value = number.Negative ? -0.0 : 0.0;
    return true;
  }
  // Rebuilt in the one form from_chars reads, which no locale changes.
  const std::string plain = number.Digits + "e" + IntToStr(number.Exponent);
  // Digits "125" with Exponent -1 are read as "125e-1", which is 12.5; the sign is applied at the
  // end.
  double magnitude = 0;
  const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), magnitude);
  // from_chars reports overflow and underflow with the same code, so the digit count plus the
  // exponent tells them apart: 1e400 gives 401 and fails, 1e-400 gives -399 and becomes zero.
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the range fails; below it reads as zero.
    if (static_cast<std::int64_t>(number.Digits.size()) + number.Exponent > 0) return false;
    magnitude = 0;
  } else if (result.ec != std::errc{} || !std::isfinite(magnitude)) {
    return false;
  }
  value = number.Negative ? -magnitude : magnitude;
  return true;
}

double StrToFloat(std::string_view text) {
  double value = 0;
  if (!TryStrToFloat(text, value)) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  }
  return value;
}

}  // namespace classlib
