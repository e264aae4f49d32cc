#include "dbengine/core/maintenance/alter_value_conversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/values/value_conversion.h"

namespace dbe {
namespace {

// Room past the larger of the two values for the longest text a number or date converts to.
constexpr std::size_t kConversionSlack = 64;

bool IsWholeNumber(TFieldDataType type) {
  return type == kDataTypeSmallInt || type == kDataTypeInteger || type == kDataTypeWord ||
         type == kDataTypeLargeInt;
}

bool IsNumber(TFieldDataType type) {
  return IsWholeNumber(type) || type == kDataTypeFloat || type == kDataTypeBcd;
}

bool IsBytes(TFieldDataType type) { return type == kDataTypeBytes || type == kDataTypeVarBytes; }

std::size_t TextLength(std::span<const std::uint8_t> buffer) {
  return static_cast<std::size_t>(std::find(buffer.begin(), buffer.end(), std::uint8_t{0}) -
                                  buffer.begin());
}

template <typename T>
bool Within(long double number) {
  return number >= static_cast<long double>(std::numeric_limits<T>::min()) &&
         number <= static_cast<long double>(std::numeric_limits<T>::max());
}

// The whole number a numeric or text value becomes, truncated as the conversion truncates;
// nothing when the value is no number.
std::optional<long double> WholeNumberOf(const TFieldDescriptor& from,
                                         std::span<const std::uint8_t> value) {
  if (IsNumber(from.DataType)) return std::trunc(NumericValueToFloat(from.DataType, value));
  if (from.DataType != kDataTypeString) return std::nullopt;
  std::vector<std::uint8_t> number(value.begin(), value.end());
  number.resize(std::max<std::size_t>(number.size(), 8) + kConversionSlack, 0);
  if (!ConvertFieldValue(kDataTypeString, static_cast<std::uint16_t>(value.size()), 0,
                         kDataTypeLargeInt, 8, 0, number)) {
    return std::nullopt;
  }
  return static_cast<long double>(ReadInt64LE(number));
}

// The engine's conversion wraps a whole number that its target cannot hold; alter refuses it.
bool FitsWholeTarget(const TFieldDescriptor& from, std::span<const std::uint8_t> value,
                     TFieldDataType to) {
  if (!IsWholeNumber(to)) return true;
  const std::optional<long double> number = WholeNumberOf(from, value);
  if (!number) return true;  // booleans are 0 or 1; other sources the engine refuses itself
  switch (to) {
    case kDataTypeSmallInt: return Within<std::int16_t>(*number);
    case kDataTypeWord: return Within<std::uint16_t>(*number);
    case kDataTypeInteger: return Within<std::int32_t>(*number);
    default: return Within<std::int64_t>(*number);
  }
}

}  // namespace

bool ConvertFieldValue(const TFieldDescriptor& from, std::span<const std::uint8_t> value,
                       const TFieldDescriptor& to, std::vector<std::uint8_t>& out) {
  out.assign(to.PhysicalSize, 0);
  // BLOB contents are copied by the caller; a BLOB becomes nothing else.
  if (from.DataType == kDataTypeBlob || to.DataType == kDataTypeBlob) return false;
  // Raw bytes are carried as they are: a shorter field would lose their end.
  if (IsBytes(to.DataType) && value.size() > to.PhysicalSize) return false;
  if (!FitsWholeTarget(from, value, to.DataType)) return false;
  std::vector<std::uint8_t> buffer(
      std::max<std::size_t>(value.size(), to.PhysicalSize) + kConversionSlack, 0);
  std::copy(value.begin(), value.end(), buffer.begin());
  // Text is converted uncut, so that a value too long for the new field is refused below
  // instead of losing its end.
  const bool to_text = to.DataType == kDataTypeString;
  const auto dest_size = static_cast<std::uint16_t>(to_text ? buffer.size() : to.PhysicalSize);
  if (!ConvertFieldValue(from.DataType, static_cast<std::uint16_t>(value.size()), from.Scale,
                         to.DataType, dest_size, to.Scale, buffer)) {
    return false;
  }
  // A text ends at its terminator: the bytes after it still hold the source value's.
  const std::size_t length = to_text ? TextLength(buffer) : to.PhysicalSize;
  if (to_text && length >= to.PhysicalSize) return false;
  std::copy_n(buffer.begin(), length, out.begin());
  return true;
}

}  // namespace dbe
