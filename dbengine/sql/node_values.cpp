#include "dbengine/sql/node_values.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/sql/math_error.h"
#include "platform/classlib/bcd.h"

namespace dbe {
namespace {

std::uint64_t ReadUnsigned(const TExpToken& node, std::size_t width) {
  const std::size_t have = std::min(width, node.Value.size());
  std::uint64_t value = 0;
  for (std::size_t i = have; i-- > 0;) value = (value << 8) | node.Value[i];
  return value;
}

void WriteUnsigned(TExpToken& node, std::uint64_t value, std::size_t width) {
  if (node.Value.size() < width) node.SetBufferSize(static_cast<std::int32_t>(width));
  for (std::size_t i = 0; i < width; ++i) {
    node.Value[i] = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
}

}  // namespace

bool IsTextual(const TExpToken& node) {
  return node.DataType == kDataTypeString ||
         (node.DataType == kDataTypeBlob && node.SubType == kSubTypeMemo);
}

bool IsShortInteger(TFieldDataType type) {
  return type == kDataTypeSmallInt || type == kDataTypeInteger || type == kDataTypeWord;
}

bool IsIntegerType(TFieldDataType type) {
  return IsShortInteger(type) || type == kDataTypeLargeInt;
}

bool IsNumericType(TFieldDataType type) {
  return IsIntegerType(type) || type == kDataTypeFloat || type == kDataTypeBcd;
}

std::string_view NodeText(const TExpToken& node) {
  const std::size_t limit =
      std::min(static_cast<std::size_t>(std::max(node.DataSize, 0)), node.Value.size());
  const auto* begin = reinterpret_cast<const char*>(node.Value.data());
  const void* zero = std::memchr(begin, 0, limit);
  const std::size_t length =
      zero == nullptr ? limit : static_cast<std::size_t>(static_cast<const char*>(zero) - begin);
  return std::string_view(begin, length);
}

void ReserveValue(TExpToken& node, std::int32_t size) {
  if (node.BufferSize() < size) node.SetBufferSize(size);
  node.DataSize = size;
}

void SetNodeText(TExpToken& node, std::string_view text) {
  ReserveValue(node, static_cast<std::int32_t>(text.size() + 1));
  // The text may live in this node's own buffer (a function taking over its argument).
  if (!text.empty()) std::memmove(node.Value.data(), text.data(), text.size());
  node.Value[text.size()] = 0;
}

void ZeroValue(TExpToken& node, std::int32_t size) {
  const std::size_t count =
      std::min(static_cast<std::size_t>(std::max(size, 0)), node.Value.size());
  std::fill_n(node.Value.begin(), count, std::uint8_t{0});
}

void SetNull(TExpToken& node) {
  node.IsNull = 1;
  ZeroValue(node, node.DataSize);
}

std::uint16_t ReadWord(const TExpToken& node) {
  return static_cast<std::uint16_t>(ReadUnsigned(node, 2));
}
std::int16_t ReadSmallInt(const TExpToken& node) {
  return static_cast<std::int16_t>(ReadUnsigned(node, 2));
}
std::int32_t ReadInteger(const TExpToken& node) {
  return static_cast<std::int32_t>(ReadUnsigned(node, 4));
}
std::int64_t ReadLargeInt(const TExpToken& node) {
  return static_cast<std::int64_t>(ReadUnsigned(node, 8));
}
double ReadFloat(const TExpToken& node) { return std::bit_cast<double>(ReadUnsigned(node, 8)); }

classlib::Currency ReadCurrency(const TExpToken& node) {
  if (node.Value.size() < classlib::kBcdSize) return 0;
  try {
    return BcdToCurrency(classlib::ReadBcd(node.Value));
  } catch (const classlib::Exception&) {
    return 0;
  }
}

std::int64_t ReadWhole(const TExpToken& node) {
  switch (node.DataType) {
    case kDataTypeSmallInt: return ReadSmallInt(node);
    case kDataTypeWord: return ReadWord(node);
    case kDataTypeInteger: return ReadInteger(node);
    case kDataTypeLargeInt: return ReadLargeInt(node);
    default: return 0;
  }
}

void WriteWord(TExpToken& node, std::uint16_t value) { WriteUnsigned(node, value, 2); }
void WriteSmallInt(TExpToken& node, std::int16_t value) {
  WriteUnsigned(node, static_cast<std::uint16_t>(value), 2);
}
void WriteInteger(TExpToken& node, std::int32_t value) {
  WriteUnsigned(node, static_cast<std::uint32_t>(value), 4);
}
void WriteLargeInt(TExpToken& node, std::int64_t value) {
  WriteUnsigned(node, static_cast<std::uint64_t>(value), 8);
}
void WriteFloat(TExpToken& node, double value) {
  WriteUnsigned(node, std::bit_cast<std::uint64_t>(value), 8);
}

void WriteCurrency(TExpToken& node, classlib::Currency value, std::uint8_t scale) {
  if (node.Value.size() < classlib::kBcdSize) node.SetBufferSize(classlib::kBcdSize);
  try {
    classlib::WriteBcd(CurrencyToBcd(scale, value), node.Value);
  } catch (const classlib::EBcdOverflowException&) {
    throw EOverflow();
  }
}

void WriteBoolean(TExpToken& node, bool value) {
  WriteWord(node, value ? (node.DataType == kDataTypeBoolean ? 1 : 0xFFFF) : 0);
}

void WriteWholeAs(TExpToken& node, std::int64_t value) {
  switch (node.DataType) {
    case kDataTypeSmallInt:
    case kDataTypeWord:
      WriteWord(node, static_cast<std::uint16_t>(value));
      break;
    case kDataTypeInteger:
    case kDataTypeDate:
    case kDataTypeTime:
      WriteInteger(node, static_cast<std::int32_t>(value));
      break;
    case kDataTypeLargeInt:
      WriteLargeInt(node, value);
      break;
    case kDataTypeFloat:
    case kDataTypeTimestamp:
      WriteFloat(node, static_cast<double>(value));
      break;
    case kDataTypeBoolean:
      WriteBoolean(node, value != 0);
      break;
    default:
      break;
  }
}

}  // namespace dbe
