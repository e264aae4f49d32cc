#include "dbengine/core/maintenance/alter_value_conversion.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace {

bool IsWholeNumber(TFieldDataType type) {
  return type == kDataTypeSmallInt || type == kDataTypeInteger || type == kDataTypeWord ||
         type == kDataTypeUInt32 || type == kDataTypeLargeInt;
}

std::int64_t ReadWholeNumber(TFieldDataType type, std::span<const std::uint8_t> bytes) {
  switch (type) {
    case kDataTypeSmallInt: return ReadInt16LE(bytes);
    case kDataTypeWord: return ReadUInt16LE(bytes);
    case kDataTypeInteger: return ReadInt32LE(bytes);
    case kDataTypeUInt32: return static_cast<std::uint32_t>(ReadInt32LE(bytes));
    default: return ReadInt64LE(bytes);
  }
}

// False when the number does not fit the type.
bool WriteWholeNumber(TFieldDataType type, std::int64_t number, std::span<std::uint8_t> out) {
  const auto fits = [&](std::int64_t low, std::int64_t high) {
    return number >= low && number <= high;
  };
  switch (type) {
    case kDataTypeSmallInt:
      if (!fits(std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()))
        return false;
      WriteInt16LE(static_cast<std::int16_t>(number), out);
      return true;
    case kDataTypeWord:
      if (!fits(0, std::numeric_limits<std::uint16_t>::max())) return false;
      WriteUInt16LE(static_cast<std::uint16_t>(number), out);
      return true;
    case kDataTypeInteger:
      if (!fits(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))
        return false;
      WriteInt32LE(static_cast<std::int32_t>(number), out);
      return true;
    case kDataTypeUInt32:
      if (!fits(0, std::numeric_limits<std::uint32_t>::max())) return false;
      WriteInt32LE(static_cast<std::int32_t>(static_cast<std::uint32_t>(number)), out);
      return true;
    default:
      WriteInt64LE(number, out);
      return true;
  }
}

std::optional<std::int64_t> ParseWholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::size_t at = text[0] == '-' ? 1 : 0;
  if (at == text.size()) return std::nullopt;
  std::int64_t number = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
    const int digit = text[at] - '0';
    if (number > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return text[0] == '-' ? -number : number;
}

bool WriteText(const std::string& text, const TFieldDescriptor& to, std::span<std::uint8_t> out) {
  if (text.size() > to.Size || text.size() >= out.size()) return false;
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  std::copy(text.begin(), text.end(), out.begin());
  return true;
}

}  // namespace

bool ConvertFieldValue(const TFieldDescriptor& from, std::span<const std::uint8_t> value,
                       const TFieldDescriptor& to, std::vector<std::uint8_t>& out) {
  out.assign(to.PhysicalSize, 0);
  // BLOB contents are copied by the caller; a BLOB becomes nothing else.
  if (from.DataType == kDataTypeBlob || to.DataType == kDataTypeBlob) return false;
  if (from.DataType == kDataTypeString) {
    const auto length = static_cast<std::size_t>(
        std::find(value.begin(), value.end(), std::uint8_t{0}) - value.begin());
    const std::string text(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
    if (to.DataType == kDataTypeString) return WriteText(text, to, out);
    if (IsWholeNumber(to.DataType)) {
      const std::optional<std::int64_t> number = ParseWholeNumber(text);
      return number && WriteWholeNumber(to.DataType, *number, out);
    }
    return false;
  }
  if (IsWholeNumber(from.DataType)) {
    const std::int64_t number = ReadWholeNumber(from.DataType, value);
    if (IsWholeNumber(to.DataType)) return WriteWholeNumber(to.DataType, number, out);
    if (to.DataType == kDataTypeString) return WriteText(std::to_string(number), to, out);
    if (to.DataType == kDataTypeFloat) {
      WriteDoubleLE(static_cast<double>(number), out);
      return true;
    }
    return false;
  }
  if (from.DataType == to.DataType && from.PhysicalSize == to.PhysicalSize &&
      from.StoredScale == to.StoredScale) {
    std::copy(value.begin(), value.end(), out.begin());
    return true;
  }
  return false;
}

}  // namespace dbe
