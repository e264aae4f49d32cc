/*
 * Converts between Currency, a 64-bit count of ten-thousandths, and a packed decimal record with
 * two digits per byte. ReadBcd and WriteBcd only move the record to and from raw bytes and check
 * the length, not the digits; CurrToBCD and BCDToCurr do the arithmetic. CurrToBCD throws when a
 * value does not fit, while BCDToCurr returns false.
 */
#include "platform/classlib/bcd.h"

#include <limits>
#include <string>

#include "platform/classlib/convert_error.h"

namespace classlib {

namespace {

// One byte holds both the sign, in its top bit, and the number of decimals, in its low six bits.
constexpr std::uint8_t kSignBit = 0x80;
constexpr std::uint8_t kPlacesMask = 0x3F;

// Digits count from the left: an even index is the high half of its byte, an odd one the low half.
int DigitAt(const TBcd& bcd, int index) {
  const std::uint8_t pair = bcd.Fraction[static_cast<std::size_t>(index / 2)];
  return index % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

void SetDigitAt(TBcd& bcd, int index, int digit) {
  std::uint8_t& pair = bcd.Fraction[static_cast<std::size_t>(index / 2)];
  pair = index % 2 == 0 ? static_cast<std::uint8_t>((pair & 0x0F) | (digit << 4))
                        : static_cast<std::uint8_t>((pair & 0xF0) | digit);
}

}  // namespace

TBcd ReadBcd(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kBcdSize) throw EConvertError("BCD record too short");
  TBcd bcd;
  bcd.Precision = bytes[0];
  bcd.SignSpecialPlaces = bytes[1];
  for (std::size_t i = 0; i < bcd.Fraction.size(); ++i) bcd.Fraction[i] = bytes[2 + i];
  return bcd;
}

void WriteBcd(const TBcd& bcd, std::span<std::uint8_t> bytes) {
  if (bytes.size() < kBcdSize) throw EConvertError("BCD record too short");
  bytes[0] = bcd.Precision;
  bytes[1] = bcd.SignSpecialPlaces;
  for (std::size_t i = 0; i < bcd.Fraction.size(); ++i) bytes[2 + i] = bcd.Fraction[i];
}

// For 1.2345 (value 12345) with precision 6 and 2 decimals, the divisor is 100, the quotient 123
// and the rest 45, which rounds down; the padded digits are 000123.
TBcd CurrToBCD(Currency value, int precision, int decimals) {
  if (precision < 1 || precision > kBcdMaxPrecision || decimals < 0 || decimals > precision) {
    throw EBcdOverflowException("Invalid BCD precision or scale");
  }
  const bool negative = value < 0;
  // Negated as unsigned, because the lowest 64-bit value has no positive signed counterpart.
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // Decimal digits of the value at the asked scale, as text.
  std::string digits;
  if (decimals < kCurrencyDecimals) {
    std::uint64_t divisor = 1;
    for (int i = decimals; i < kCurrencyDecimals; ++i) divisor *= 10;
    const std::uint64_t rest = magnitude % divisor;
    magnitude /= divisor;
    // Halves round away from zero, as the sign is set aside.
    if (rest * 2 >= divisor) ++magnitude;
    digits = std::to_string(magnitude);
  } else {
    digits = std::to_string(magnitude);
    digits.append(static_cast<std::size_t>(decimals - kCurrencyDecimals), '0');
  }
  // Checked after rounding, which can add a digit: 9.995 at precision 3 with 2 decimals becomes
  // 1000 and throws.
  if (digits.size() > static_cast<std::size_t>(precision)) {
    throw EBcdOverflowException("BCD overflow");
  }
  digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');

  TBcd bcd;
  bcd.Precision = static_cast<std::uint8_t>(precision);
  bcd.SignSpecialPlaces = static_cast<std::uint8_t>(decimals);
  // A negative value that rounds to zero gets no sign.
  if (negative && magnitude != 0) bcd.SignSpecialPlaces |= kSignBit;
  for (int i = 0; i < precision; ++i) SetDigitAt(bcd, i, digits[static_cast<std::size_t>(i)] - '0');
  return bcd;
}

// On false, value is left untouched.
bool BCDToCurr(const TBcd& bcd, Currency& value) {
  const int precision = bcd.Precision;
  const int places = bcd.SignSpecialPlaces & kPlacesMask;
  if (precision > kBcdMaxPrecision || places > precision) return false;
  const int integer_digits = precision - places;
  std::uint64_t magnitude = 0;
  constexpr std::uint64_t kLimit = std::numeric_limits<std::uint64_t>::max() / 10;
  // Integer digits and the first four decimals make the count of ten-thousandths.
  const int counted = integer_digits + std::min(places, kCurrencyDecimals);
  for (int i = 0; i < counted; ++i) {
    const int digit = DigitAt(bcd, i);
    if (digit > 9 || magnitude > kLimit) return false;
    magnitude = magnitude * 10 + static_cast<unsigned>(digit);
  }
  // Missing decimals are filled up: 1.5 with one place gives 15, then 15000.
  for (int i = places; i < kCurrencyDecimals; ++i) {
    if (magnitude > kLimit) return false;
    magnitude *= 10;
  }
  // Digits beyond the fourth decimal are dropped but must still be valid.
  for (int i = counted; i < precision; ++i) {
    if (DigitAt(bcd, i) > 9) return false;
  }
  // The fifth decimal alone decides the rounding: 1.23455 gives 12346.
  if (places > kCurrencyDecimals && DigitAt(bcd, counted) >= 5) ++magnitude;
  const bool negative = (bcd.SignSpecialPlaces & kSignBit) != 0;
  constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
  // The negative range reaches one further than the positive.
  if (magnitude > kMaxPositive + (negative ? 1 : 0)) return false;
  value = negative ? static_cast<Currency>(0 - magnitude) : static_cast<Currency>(magnitude);
  return true;
}

}  // namespace classlib
