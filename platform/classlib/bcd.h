// The class library's BCD record (34 bytes) and its conversions to and from currency.
// Layout, one byte each, so no byte order:
//   offset 0   size 1   precision: digits held, 0..64
//   offset 1   size 1   bit 7 sign (1 = negative), bit 6 special, bits 0-5 decimal places
//   offset 2   size 32  digits, two per byte, high nibble first, the first digit at offset 2
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/classlib/currency.h"
#include "platform/classlib/exception.h"

namespace classlib {

inline constexpr int kBcdSize = 34;
inline constexpr int kBcdMaxPrecision = 64;

struct TBcd {
  std::uint8_t Precision = 0;
  std::uint8_t SignSpecialPlaces = 0;
  std::array<std::uint8_t, 32> Fraction{};

  bool operator==(const TBcd&) const = default;
};

// Raised when a value does not fit the precision asked for.
class EBcdOverflowException : public Exception {
 public:
  explicit EBcdOverflowException(const std::string& message) : Exception(message) {}
};

// Both require at least kBcdSize bytes and raise EConvertError otherwise.
TBcd ReadBcd(std::span<const std::uint8_t> bytes);
void WriteBcd(const TBcd& bcd, std::span<std::uint8_t> bytes);

// precision digits (1..64), decimals of them after the point (0..precision), leading zeros
// filling the rest; a currency with more decimals than asked rounds half away from zero.
// Raises EBcdOverflowException when the integer digits do not fit.
TBcd CurrToBCD(Currency value, int precision = 32, int decimals = 4);

// Decimals past the fourth round half away from zero. False for a malformed record (precision
// above 64, places above precision, a nibble above 9) or a value outside the currency range.
bool BCDToCurr(const TBcd& bcd, Currency& value);

}  // namespace classlib
