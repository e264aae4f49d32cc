#include "dbengine/sql/verifier_values.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "dbengine/core/values/date_time_value_parse.h"

namespace dbe {
namespace {

std::uint64_t ReadLittleEndian(const TExpToken& node, std::size_t width) {
  if (node.Value.size() < width) return 0;
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = (value << 8) | node.Value[i];
  return value;
}

}  // namespace

std::int64_t WholeNumberValue(const TExpToken& node) {
  switch (node.DataType) {
    case kDataTypeSmallInt:
      return static_cast<std::int16_t>(ReadLittleEndian(node, 2));
    case kDataTypeWord:
      return static_cast<std::uint16_t>(ReadLittleEndian(node, 2));
    case kDataTypeInteger:
      return static_cast<std::int32_t>(ReadLittleEndian(node, 4));
    case kDataTypeLargeInt:
      return static_cast<std::int64_t>(ReadLittleEndian(node, 8));
    default:
      return 0;
  }
}

std::int32_t ConcatenatedSize(const TExpToken& left, const TExpToken& right) {
  const std::int64_t size = std::int64_t{left.DataSize} + right.DataSize - 1;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(size, 1, std::numeric_limits<std::int32_t>::max()));
}

bool ConvertDateTimeText(TExpToken& node, TFieldDataType type) {
  // The parse writes the stored form over the start of its buffer; a copy keeps the node's
  // text intact for the next type tried on it. The copy always ends in a terminator.
  std::vector<std::uint8_t> scratch(node.Value.begin(), node.Value.end());
  scratch.push_back(0);
  if (!ParseDateTimeValue(std::span<std::uint8_t>(scratch), type)) return false;
  const std::int32_t size = type == kDataTypeTimestamp ? 8 : 4;
  node.SetDataSize(size);
  if (node.BufferSize() < size) node.SetBufferSize(size);
  std::memcpy(node.Value.data(), scratch.data(), static_cast<std::size_t>(size));
  node.DataType = type;
  node.Scale = 0;
  return true;
}

}  // namespace dbe
