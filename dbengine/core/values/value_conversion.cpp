/*
 * Converts one field value in place from one column type to another. ConvertFieldValue settles
 * equal types, raw bytes and BLOBs itself and passes the rest to Convert, which reads the source
 * and picks a From function by its type; that function chooses the result by target type. Source
 * and target share one buffer, so the result is built completely in a Converted before Store
 * writes it. Pairs without a conversion and conversions that raise end alike: the target is
 * cleared and false is returned. The functions at the end normalize flags and read stored numbers
 * for other callers.
 */
#include "dbengine/core/values/value_conversion.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/float_currency.h"
#include "dbengine/core/values/sql_literals.h"
#include "dbengine/core/values/stored_date_time.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/values/value_text.h"
#include "dbengine/core/values/whole_number_text.h"
#include "platform/classlib/bcd.h"
#include "platform/classlib/currency_format.h"
#include "platform/classlib/currency_text.h"
#include "platform/classlib/date_time.h"
#include "platform/classlib/exception.h"
#include "platform/classlib/integer_text.h"
#include "platform/classlib/time_stamp.h"

namespace dbe {

namespace {

using classlib::Currency;

// A double, so that day number times this is computed in floating point: day 730000 gives about
// 6.3e13, far beyond 32 bits.
constexpr double kRealMSecsPerDay = 86400000.0;

// A value that does not fit its target; caught like the class library's conversion errors.
class ValueOutOfRange : public std::runtime_error {
 public:
  ValueOutOfRange() : std::runtime_error("value out of range") {}
};

// The target value, built before anything is written: bytes in the target's own width, or a
// text. An empty optional means "leave the buffer as it is".
struct Converted {
  // Holds the result when text is empty. Its length is the target's natural width, which may be
  // less than the column size given to Store.
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> text;
};

// Like its siblings below, sizes the vector before writing, because the write functions check the
// span and do not grow it.
Converted Int16Value(std::int16_t value) {
  Converted out{std::vector<std::uint8_t>(2), {}};
  WriteInt16LE(value, out.bytes);
  return out;
}
Converted UInt16Value(std::uint16_t value) {
  Converted out{std::vector<std::uint8_t>(2), {}};
  WriteUInt16LE(value, out.bytes);
  return out;
}
Converted Int32Value(std::int32_t value) {
  Converted out{std::vector<std::uint8_t>(4), {}};
  WriteInt32LE(value, out.bytes);
  return out;
}
Converted Int64Value(std::int64_t value) {
  Converted out{std::vector<std::uint8_t>(8), {}};
  WriteInt64LE(value, out.bytes);
  return out;
}
Converted DoubleValue(double value) {
  Converted out{std::vector<std::uint8_t>(8), {}};
  WriteDoubleLE(value, out.bytes);
  return out;
}
Converted BcdValue(Currency value, std::uint8_t scale) {
  Converted out{std::vector<std::uint8_t>(classlib::kBcdSize), {}};
  classlib::WriteBcd(CurrencyToBcd(scale, value), out.bytes);
  return out;
}
Converted TextValue(std::string text) { return Converted{{}, std::move(text)}; }

// A whole number written as smallint, word, integer or largeint keeps its low bits; a boolean
// target gets kConvertedTrue for nonzero; float exact (largeint to the nearest double).
std::optional<Converted> FromWhole(std::int64_t value, TFieldDataType dest_type,
                                   std::uint8_t dest_scale);

Currency CheckedTimes10000(std::int64_t value) {
  // Whole numbers up to 922337203685477 fit. The test comes before the multiplication because
  // signed overflow is undefined.
  constexpr std::int64_t kLimit = INT64_MAX / classlib::kCurrencyScale;
  if (value > kLimit || value < -kLimit) throw ValueOutOfRange();
  return value * classlib::kCurrencyScale;
}

// The exact value x 10,000 rounded to nearest, ties to even (the routine constant folding uses).
Currency ScaledFloat(double value) {
  Currency currency = 0;
  if (!FloatToCurrency(value, currency)) throw ValueOutOfRange();
  return currency;
}

// Drops the fraction toward zero, so -2.7 gives -2. The upper bound is exclusive because 2^63 is a
// double but not an int64, and the negated test also catches NaN, for which every comparison is
// false.
std::int64_t TruncateToInt64(double value) {
  const double whole = std::trunc(value);
  if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) {
    throw ValueOutOfRange();
  }
  return static_cast<std::int64_t>(whole);
}

std::optional<Converted> FromWhole(std::int64_t value, TFieldDataType dest_type,
                                   std::uint8_t dest_scale) {
  switch (dest_type) {
    case kDataTypeString: return TextValue(classlib::IntToStr(value));
    case kDataTypeBoolean: return UInt16Value(value != 0 ? kConvertedTrue : 0);
    // Takes the low 16 bits without a range error: 70000 is stored as 4464.
    case kDataTypeSmallInt: return Int16Value(static_cast<std::int16_t>(value));
    case kDataTypeWord: return UInt16Value(static_cast<std::uint16_t>(value));
    case kDataTypeInteger: return Int32Value(static_cast<std::int32_t>(value));
    case kDataTypeLargeInt: return Int64Value(value);
    case kDataTypeFloat: return DoubleValue(static_cast<double>(value));
    // The one target here with a range check of its own, since the value has to be scaled to
    // ten-thousandths.
    case kDataTypeBcd: return BcdValue(CheckedTimes10000(value), dest_scale);
    // Date, time and timestamp targets end here: whole numbers have no conversion to them, so the
    // caller clears the target.
    default: return std::nullopt;
  }
}

// Each parser raises on text it cannot read, and ConvertFieldValue turns that into a cleared
// target and false.
std::optional<Converted> FromString(std::string_view text, TFieldDataType dest_type,
                                    std::uint8_t dest_scale) {
  switch (dest_type) {
    case kDataTypeDate: return Int32Value(DateToDayNumber(SQLStrToDate(text)));
    // Text stores 1 for true, while the numeric sources store kConvertedTrue. Code that compares
    // stored booleans has to allow for both.
    case kDataTypeBoolean: return UInt16Value(SQLStrToBoolean(text) ? 1 : 0);
    // The number is parsed at full width first and then cut to its low 16 bits, so "70000" becomes
    // 4464 and does not fail.
    case kDataTypeSmallInt: return Int16Value(static_cast<std::int16_t>(StrToInteger(text)));
    case kDataTypeWord: return UInt16Value(static_cast<std::uint16_t>(StrToInteger(text)));
    case kDataTypeInteger: return Int32Value(StrToInteger(text));
    case kDataTypeLargeInt: return Int64Value(classlib::StrToInt64(text));
    case kDataTypeFloat: return DoubleValue(SQLStrToFloat(text));
    case kDataTypeBcd: return BcdValue(classlib::StrToCurr(text), dest_scale);
    case kDataTypeTime: return Int32Value(TimeToMilliseconds(SQLStrToTime(text)));
    case kDataTypeTimestamp: return DoubleValue(DateTimeToTimestampMs(SQLStrToDateTime(text)));
    default: return std::nullopt;
  }
}

std::optional<Converted> FromDate(std::int32_t day, TFieldDataType dest_type) {
  switch (dest_type) {
    case kDataTypeString: return TextValue(DateToSQLStr(DayNumberToDate(day)));
    // The timestamp is midnight at the start of that day.
    case kDataTypeTimestamp: return DoubleValue(day * kRealMSecsPerDay);
    default: return std::nullopt;
  }
}

std::optional<Converted> FromBoolean(bool value, TFieldDataType dest_type,
                                     std::uint8_t dest_scale) {
  switch (dest_type) {
    case kDataTypeString: return TextValue(BooleanToSQLStr(value));
    // Numeric targets see the boolean as the whole number 1 or 0, so they follow the rules of
    // FromWhole.
    default: return FromWhole(value ? 1 : 0, dest_type, dest_scale);
  }
}

std::optional<Converted> FromFloat(double value, TFieldDataType dest_type,
                                   std::uint8_t dest_scale) {
  switch (dest_type) {
    case kDataTypeString: return TextValue(FloatToSQLStr(value));
    // Tests the value before truncation: 0.4 becomes true here, although the integer targets store
    // 0 for it.
    case kDataTypeBoolean: return UInt16Value(value != 0 ? kConvertedTrue : 0);
    case kDataTypeSmallInt:
    case kDataTypeWord:
    case kDataTypeInteger:
    // Two steps with different rules: a value outside 64 bits raises, but one that fits is then
    // cut to the target's low bits. 70000.9 becomes 70000 and, as a smallint, 4464.
    case kDataTypeLargeInt: return FromWhole(TruncateToInt64(value), dest_type, dest_scale);
    case kDataTypeBcd: return BcdValue(ScaledFloat(value), dest_scale);
    default: return std::nullopt;
  }
}

// The source scale matters only for the text; the other targets work from the full
// ten-thousandths.
std::optional<Converted> FromCurrency(Currency value, std::uint8_t src_scale,
                                      TFieldDataType dest_type) {
  switch (dest_type) {
    case kDataTypeString: return TextValue(classlib::CurrToStrF(value, src_scale));
    case kDataTypeBoolean: return UInt16Value(value != 0 ? kConvertedTrue : 0);
    case kDataTypeSmallInt:
    case kDataTypeWord:
    case kDataTypeInteger:
    case kDataTypeLargeInt:
      // Integer division drops the fraction toward zero: 12.3456 is held as 123456 and gives 12.
      // The scale argument is 0 because none of these targets uses it.
      return FromWhole(value / classlib::kCurrencyScale, dest_type, 0);
    case kDataTypeFloat:
      return DoubleValue(static_cast<double>(value) / classlib::kCurrencyScale);
    default: return std::nullopt;
  }
}

std::optional<Converted> FromTime(std::int32_t ms, TFieldDataType dest_type) {
  switch (dest_type) {
    case kDataTypeString: return TextValue(TimeToSQLStr(MillisecondsToTime(ms), true));
    case kDataTypeTimestamp:
      // A time has no day of its own, so the current date is supplied; the same input gives
      // another timestamp on another day.
      return DoubleValue(DateToDayNumber(classlib::Date()) * kRealMSecsPerDay + ms);
    default: return std::nullopt;
  }
}

std::optional<Converted> FromTimestamp(double ms, TFieldDataType dest_type) {
  switch (dest_type) {
    case kDataTypeString:
      return TextValue(DateTimeToSQLStr(TimestampMsToDateTime(ms), true));
    case kDataTypeDate:
      // Rounds to a whole millisecond before splitting, so a value just short of midnight counts
      // to the next day. The time case below must round the same way for the two parts to fit
      // together.
      return Int32Value(classlib::MSecsToTimeStamp(std::nearbyint(ms)).Date);
    case kDataTypeTime:
      return Int32Value(classlib::MSecsToTimeStamp(std::nearbyint(ms)).Time);
    default: return std::nullopt;
  }
}

// Lists the source types that Convert has a case for. A new type has to be added in both places:
// missing here, its value would be left as it is and reported as converted.
bool IsFixedWidthSource(TFieldDataType type) {
  switch (type) {
    case kDataTypeString:
    case kDataTypeDate:
    case kDataTypeBoolean:
    case kDataTypeSmallInt:
    case kDataTypeInteger:
    case kDataTypeFloat:
    case kDataTypeBcd:
    case kDataTypeTime:
    case kDataTypeTimestamp:
    case kDataTypeWord:
    case kDataTypeLargeInt: return true;
    default: return false;
  }
}

bool IsBytes(TFieldDataType type) { return type == kDataTypeBytes || type == kDataTypeVarBytes; }

// The supported pair's result, std::nullopt for a pair the engine does not convert. Raises on a
// failed conversion.
std::optional<Converted> Convert(TFieldDataType src_type, std::uint8_t src_scale,
                                 TFieldDataType dest_type, std::uint8_t dest_scale,
                                 std::span<const std::uint8_t> value) {
  // The reads throw std::out_of_range when the value is shorter than its type needs;
  // ConvertFieldValue catches that.
  switch (src_type) {
    case kDataTypeString: return FromString(ValueText(value), dest_type, dest_scale);
    case kDataTypeDate: return FromDate(ReadInt32LE(value), dest_type);
    case kDataTypeBoolean: return FromBoolean(ReadUInt16LE(value) != 0, dest_type, dest_scale);
    case kDataTypeSmallInt: return FromWhole(ReadInt16LE(value), dest_type, dest_scale);
    case kDataTypeInteger: return FromWhole(ReadInt32LE(value), dest_type, dest_scale);
    case kDataTypeWord: return FromWhole(ReadUInt16LE(value), dest_type, dest_scale);
    case kDataTypeLargeInt: return FromWhole(ReadInt64LE(value), dest_type, dest_scale);
    case kDataTypeFloat: return FromFloat(ReadDoubleLE(value), dest_type, dest_scale);
    case kDataTypeBcd:
      return FromCurrency(BcdToCurrency(classlib::ReadBcd(value)), src_scale, dest_type);
    case kDataTypeTime: return FromTime(ReadInt32LE(value), dest_type);
    case kDataTypeTimestamp: return FromTimestamp(ReadDoubleLE(value), dest_type);
    default: return std::nullopt;
  }
}

// Clips the size to the buffer, so the failure paths can call it without a check of their own.
void ZeroFill(std::span<std::uint8_t> buffer, std::size_t size) {
  std::fill_n(buffer.begin(), std::min(size, buffer.size()), std::uint8_t{0});
}

// Writes everything or, when the buffer is too small, throws before writing.
void Store(const Converted& result, std::uint16_t dest_size, std::span<std::uint8_t> buffer) {
  if (result.text) {
    // dest_size plays no part for text: only the buffer's length limits what is written.
    WriteValueText(*result.text, buffer);
    return;
  }
  // A value narrower than the column is padded with zeros: a 2-byte result in a 4-byte column gets
  // two zero bytes. A dest_size below the value's width does not shorten it.
  const std::size_t size = std::max<std::size_t>(result.bytes.size(), dest_size);
  if (size > buffer.size()) throw std::out_of_range("value buffer too short");
  std::copy(result.bytes.begin(), result.bytes.end(), buffer.begin());
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(result.bytes.size()),
            buffer.begin() + static_cast<std::ptrdiff_t>(size), std::uint8_t{0});
}

}  // namespace

bool ConvertFieldValue(TFieldDataType src_type, std::uint16_t src_size, std::uint8_t src_scale,
                       TFieldDataType dest_type, std::uint16_t dest_size,
                       std::uint8_t dest_scale, std::span<std::uint8_t> buffer) {
  if (src_type == dest_type) {
    // Sizes include the terminator: going from 7 to 4 bytes, "abcdef" is cut to "abc" by the zero
    // at index 3. The test for 0 keeps the index from wrapping.
    if (src_type == kDataTypeString && dest_size < src_size && dest_size > 0 &&
        dest_size <= buffer.size()) {
      buffer[dest_size - 1] = 0;
    }
    return true;
  }
  if (IsBytes(src_type)) {
    // Raw bytes have no conversion to a BLOB, so this pair reports failure.
    if (dest_type == kDataTypeBlob) {
      ZeroFill(buffer, dest_size);
      return false;
    }
    // For the remaining targets the bytes stay in place, and a shorter target gets a zero as its
    // last byte.
    if (src_size > dest_size && dest_size > 0 && dest_size <= buffer.size()) {
      buffer[dest_size - 1] = 0;
    }
    return true;
  }
  if (!IsFixedWidthSource(src_type)) return true;  // BLOB and codes the engine does not know
  // Raw copies keep the source's leading bytes where they are.
  if (IsBytes(dest_type)) return true;
  try {
    // The source is a view of the same buffer, limited to src_size. The result owns its bytes or
    // text and keeps no reference to it, so Store can overwrite the buffer.
    const std::optional<Converted> result = Convert(
        src_type, src_scale, dest_type, dest_scale,
        std::span<const std::uint8_t>(buffer.data(), std::min<std::size_t>(src_size, buffer.size())));
    // An empty result falls through to the clearing code below, just as the caught exceptions do.
    // Exceptions of other kinds leave this function.
    if (result) {
      Store(*result, dest_size, buffer);
      return true;
    }
  } catch (const classlib::Exception&) {
  } catch (const std::out_of_range&) {
  } catch (const ValueOutOfRange&) {
  }
  // A failed text target becomes the empty text with a single zero byte; other targets are zeroed
  // over their column size, which also wipes the source value there.
  if (dest_type == kDataTypeString) {
    if (!buffer.empty()) buffer[0] = 0;
  } else {
    ZeroFill(buffer, dest_size);
  }
  return false;
}

std::uint16_t NormalizeBoolean(std::uint16_t value) { return value == 0 ? 0 : 1; }

std::int32_t NormalizeCompareResult(std::int32_t value) {
  return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Types that are not numbers give 0. A buffer too short for a fixed-width read is not handled
// here: std::out_of_range reaches the caller.
long double NumericValueToFloat(TFieldDataType type, std::span<const std::uint8_t> value) {
  switch (type) {
    case kDataTypeSmallInt: return ReadInt16LE(value);
    case kDataTypeInteger: return ReadInt32LE(value);
    case kDataTypeWord: return ReadUInt16LE(value);
    case kDataTypeLargeInt: return static_cast<long double>(ReadInt64LE(value));
    case kDataTypeFloat: return ReadDoubleLE(value);
    case kDataTypeBcd:
      try {
        // The cast comes before the division so that the fraction survives: 123456 gives 12.3456,
        // not 12.
        return static_cast<long double>(BcdToCurrency(classlib::ReadBcd(value))) /
               classlib::kCurrencyScale;
      } catch (const classlib::Exception&) {
        return 0;  // a malformed record
      }
    default: return 0;
  }
}

// Accepts whole-number types only: float and BCD arguments give 0 and are not truncated, unlike in
// NumericValueToFloat, which reads them.
std::int32_t IntegerArgumentValue(TFieldDataType type, std::span<const std::uint8_t> value) {
  switch (type) {
    case kDataTypeSmallInt: return ReadInt16LE(value);
    case kDataTypeWord: return ReadUInt16LE(value);
    case kDataTypeInteger: return ReadInt32LE(value);
    // Keeps the low 32 bits, so 4294967297 gives 1.
    case kDataTypeLargeInt: return static_cast<std::int32_t>(ReadInt64LE(value));
    default: return 0;
  }
}

}  // namespace dbe
