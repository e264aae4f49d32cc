/*
 * Converts a constant to another data type, pinning values that do not fit to the nearest bound.
 * Date and timestamp pairs are handled first and directly. The other supported pairs take two
 * steps: ReadConstantNumber turns the source into a common number form, then the target type's
 * case writes it, through Saturated for whole targets and ToCurrency for BCD. Overflow is reported
 * through the flag, while an unsupported or unreadable source leaves the destination as it was, so
 * the caller must not take a clear flag as proof of a write.
 */
#include "dbengine/sql/constant_conversion.h"

#include <cmath>
#include <limits>
#include <optional>

#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/sql/currency_arithmetic.h"
#include "platform/classlib/bcd.h"
#include "platform/classlib/exception.h"
#include "platform/classlib/time_stamp.h"

namespace dbe {

namespace {

using classlib::Currency;

// A source read as a number: whole values exactly, floats and BCD as well as the type allows.
struct ConstantNumber {
  // False for floats and BCD, even when their value has no fraction; ToCurrency and Saturated use
  // it to choose the exact or the floating path.
  bool whole = true;
  std::int64_t integer = 0;  // whole values; floats and BCD truncated toward zero
  long double real = 0;      // every value
};

// Sources are read exactly where they are integral; NaN and malformed BCD give nothing.
std::optional<ConstantNumber> ReadConstantNumber(TFieldDataType type,
                                                 std::span<const std::uint8_t> value) {
  const auto whole = [](std::int64_t n) {
    return ConstantNumber{true, n, static_cast<long double>(n)};
  };
  switch (type) {
    case kDataTypeBoolean: return whole(ReadUInt16LE(value) != 0 ? 1 : 0);
    case kDataTypeSmallInt: return whole(ReadInt16LE(value));
    case kDataTypeInteger: return whole(ReadInt32LE(value));
    case kDataTypeWord: return whole(ReadUInt16LE(value));
    case kDataTypeLargeInt: return whole(ReadInt64LE(value));
    case kDataTypeFloat: {
      const double x = ReadDoubleLE(value);
      if (std::isnan(x)) return std::nullopt;
      const double t = std::trunc(x);
      std::int64_t n = 0;
      // The bound is 2^63, because the largest 64-bit integer has no exact double. The check must
      // come before the cast, whose result is undefined for a value out of range.
      if (t >= 9223372036854775808.0) {
        n = std::numeric_limits<std::int64_t>::max();
      } else if (t < -9223372036854775808.0) {
        // Strictly less, since -2^63 itself fits and may be cast.
        n = std::numeric_limits<std::int64_t>::min();
      } else {
        n = static_cast<std::int64_t>(t);
      }
      return ConstantNumber{false, n, x};
    }
    case kDataTypeBcd: {
      try {
        const Currency c = BcdToCurrency(classlib::ReadBcd(value));
        // Currency counts ten-thousandths: 12.3456 is 123456, which gives the integer 12 and the
        // real value 12.3456.
        return ConstantNumber{false, c / classlib::kCurrencyScale,
                      static_cast<long double>(c) / classlib::kCurrencyScale};
      } catch (const classlib::Exception&) {
        return std::nullopt;
      }
    }
    default: return std::nullopt;
  }
}

// The truncated value within [low, high], Overflow set when it was outside. A float beyond
// the 64-bit range was already pinned to its bound, which lies outside every narrower range.
std::int64_t Saturated(const ConstantNumber& number, std::int64_t low, std::int64_t high,
                       bool& overflow) {
  // Needed for a 64-bit target: 1e300 was pinned to the largest integer, which equals high, so
  // comparing the integer alone would miss the overflow.
  const bool float_beyond =
      !number.whole && (number.real >= 9223372036854775808.0L ||
                        number.real < -9223372036854775808.0L);
  if (number.integer < low || (float_beyond && number.real < 0)) {
    overflow = true;
    return low;
  }
  if (number.integer > high || (float_beyond && number.real > 0)) {
    overflow = true;
    return high;
  }
  // The fraction is dropped without setting the flag: a float of 2.9 becomes 2, and 32767.5 still
  // fits a small integer as 32767.
  return number.integer;
}

Currency ToCurrency(const ConstantNumber& number, bool& overflow) {
  constexpr Currency kMax = std::numeric_limits<Currency>::max();
  constexpr Currency kMin = std::numeric_limits<Currency>::min();
  if (number.whole) {
    // Compared before multiplying, so the product cannot overflow. The largest whole value
    // accepted is 922337203685477; one more is pinned.
    if (number.integer > kMax / classlib::kCurrencyScale) {
      overflow = true;
      return kMax;
    }
    if (number.integer < kMin / classlib::kCurrencyScale) {
      overflow = true;
      return kMin;
    }
    return number.integer * classlib::kCurrencyScale;
  }
  // The exact value rounded to nearest, ties to even (the routine field conversion uses).
  Currency currency = 0;
  // Floats and BCD arrive here through the real value, which keeps the fraction that the integer
  // member has lost.
  if (FloatToCurrency(static_cast<double>(number.real), currency)) return currency;
  overflow = true;
  return number.real < 0 ? kMin : kMax;
}

bool IsNumericSource(TFieldDataType type) {
  return type == kDataTypeSmallInt || type == kDataTypeInteger || type == kDataTypeWord ||
         type == kDataTypeLargeInt || type == kDataTypeFloat || type == kDataTypeBcd ||
         type == kDataTypeBoolean;
}

bool IsWholeSource(TFieldDataType type) {
  return type == kDataTypeSmallInt || type == kDataTypeInteger || type == kDataTypeWord ||
         type == kDataTypeLargeInt;
}

}  // namespace

void ConvertConstantValue(TFieldDataType src_type, std::span<const std::uint8_t> value,
                          TFieldDataType dest_type, bool& overflow,
                          std::span<std::uint8_t> dest, std::uint8_t dest_scale) {
  overflow = false;
  // Equal types write nothing, so the caller must go on using the source bytes.
  if (src_type == dest_type) return;
  switch (dest_type) {
    case kDataTypeDate:
      if (src_type == kDataTypeTimestamp) {
        try {
          // Rounded to a whole millisecond before the split, so that a tiny floating error just
          // below midnight does not select the previous day.
          const double ms = std::nearbyint(ReadDoubleLE(value));
          WriteInt32LE(classlib::MSecsToTimeStamp(ms).Date, dest);
        } catch (const classlib::Exception&) {
          // A timestamp without a day of the calendar has no date to compare with.
        }
      }
      return;
    case kDataTypeTimestamp:
      if (src_type == kDataTypeDate) {
        // A day has 86,400,000 milliseconds, so day number 2 becomes 172,800,000, the midnight
        // that starts that day.
        WriteDoubleLE(ReadInt32LE(value) * 86400000.0, dest);
      }
      return;
    default: break;
  }
  // Strings, BLOBs and the date and time types stop here; the cases below can rely on a number.
  if (!IsNumericSource(src_type)) return;
  const std::optional<ConstantNumber> number = ReadConstantNumber(src_type, value);
  if (!number) return;
  switch (dest_type) {
    case kDataTypeBoolean:
      // Floats and BCD are not turned into booleans: 0.5 would truncate to 0 and read as false.
      if (IsWholeSource(src_type)) WriteUInt16LE(number->integer != 0 ? 1 : 0, dest);
      return;
    case kDataTypeSmallInt:
      // The narrowing cast is exact because Saturated has already limited the value: 40000 becomes
      // 32767 with the flag set.
      WriteInt16LE(static_cast<std::int16_t>(Saturated(*number, -32768, 32767, overflow)), dest);
      return;
    case kDataTypeInteger:
      WriteInt32LE(static_cast<std::int32_t>(
                       Saturated(*number, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max(), overflow)),
                   dest);
      return;
    case kDataTypeWord:
      // Negative values are pinned to 0, so -1 sets the flag instead of wrapping to 65535.
      WriteUInt16LE(static_cast<std::uint16_t>(Saturated(*number, 0, 65535, overflow)), dest);
      return;
    case kDataTypeLargeInt:
      WriteInt64LE(Saturated(*number, std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max(), overflow),
                   dest);
      return;
    case kDataTypeFloat:
      if (src_type != kDataTypeBoolean) {
        WriteDoubleLE(static_cast<double>(number->real), dest);
      }
      return;
    case kDataTypeBcd:
      if (src_type != kDataTypeBoolean && src_type != kDataTypeBcd) {
        // The value passes through currency, so its range and four decimals limit the result
        // before dest_scale applies.
        const Currency c = ToCurrency(*number, overflow);
        try {
          classlib::WriteBcd(CurrencyToBcd(dest_scale, c), dest);
        } catch (const classlib::Exception&) {
          // A scale the record cannot hold: nothing written.
        }
      }
      return;
    default: return;
  }
}

}  // namespace dbe
