/*
 * Builds index key images by turning each value into an unsigned integer whose numeric order is
 * the value order, then storing it high byte first. FieldValueToKey drives this: it reads the
 * stored little-endian value by type and hands it to the matching encoder, all of which check the
 * destination's length before writing. Strings and types without an encoder are copied as bytes
 * instead.
 */
#include "dbengine/core/values/key_encoding.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/bcd.h"

namespace dbe {

namespace {

void NeedBytes(std::size_t have, std::size_t need) {
  if (have < need) throw std::out_of_range("key buffer too short");
}

// The low byte goes to the last position and the value shifts down one byte per step. T is
// unsigned in each use here, as sign and float adjustments are made before the call.
template <typename T>
void WriteBigEndian(T value, std::span<std::uint8_t> destination) {
  NeedBytes(destination.size(), sizeof(T));
  for (std::size_t i = sizeof(T); i-- > 0;) {
    destination[i] = static_cast<std::uint8_t>(value);
    value = static_cast<T>(value >> 8);
  }
}

// Zero-filling the full width first makes equal strings give equal keys, whatever follows the
// terminator in the value. One byte is kept for the terminator: with physical size 5, "abcdef" is
// keyed as "abcd" and NUL.
void StringToKey(std::span<const std::uint8_t> value, std::int32_t physical_size,
                 std::span<std::uint8_t> key, std::uint32_t locale, bool upper_case) {
  const std::size_t width = static_cast<std::size_t>(std::max(physical_size, 1));
  NeedBytes(key.size(), width);
  const std::size_t limit = std::min(value.size(), width - 1);
  std::size_t length = 0;
  while (length < limit && value[length] != 0) ++length;
  std::fill_n(key.begin(), width, std::uint8_t{0});
  std::copy_n(value.begin(), length, key.begin());
  if (upper_case) UpperCaseLocale(locale, reinterpret_cast<char*>(key.data()));
}

}  // namespace

// Inverting the sign bit puts negatives below positives: -1 becomes 7FFF, 0 becomes 8000 and 1
// becomes 8001.
void EncodeSmallIntKey(std::int16_t value, std::span<std::uint8_t> destination) {
  WriteBigEndian(static_cast<std::uint16_t>(static_cast<std::uint16_t>(value) ^ 0x8000u),
                 destination);
}

void EncodeWordKey(std::uint16_t value, std::span<std::uint8_t> destination) {
  WriteBigEndian(value, destination);
}

void EncodeInt64Key(std::int64_t value, std::span<std::uint8_t> destination) {
  WriteBigEndian(static_cast<std::uint64_t>(value) ^ 0x8000000000000000u, destination);
}

void EncodeCurrencyKey(classlib::Currency value, std::span<std::uint8_t> destination) {
  EncodeInt64Key(value, destination);
}

// Negative numbers have larger IEEE bits the further they lie from zero, so inverting all bits
// reverses their order: -2.0 starts with 3FFF and -1.0 with 400F, both below 1.0 at BFF0.
void EncodeFloatKey(double value, std::span<std::uint8_t> destination) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  // Negative zero has only the top bit set, so it meets positive zero here.
  WriteBigEndian(value < 0 ? ~bits : bits | 0x8000000000000000u, destination);
}

std::uint16_t ComputePhysicalSize(TFieldDataType data_type, TFieldSubType sub_type,
                                  std::uint16_t size) {
  switch (data_type) {
    case kDataTypeString:
      return static_cast<std::uint16_t>(sub_type == kSubTypeWideChar ? 2 * size + 1 : size + 1);
    default: {
      // A fixed size of 0 means the type has no width of its own.
      const int fixed_size = FixedValueSize(data_type);
      return fixed_size != 0 ? static_cast<std::uint16_t>(fixed_size) : size;
    }
  }
}

std::int32_t GetKeySize(TFieldDataType data_type, std::int32_t physical_size) {
  return data_type == kDataTypeBcd ? 8 : physical_size;
}

void FieldValueToKey(TFieldDataType data_type, std::int32_t physical_size,
                     std::span<const std::uint8_t> value, std::span<std::uint8_t> destination,
                     std::uint32_t locale, bool upper_case) {
  // Must come before subspan(1), which is undefined on an empty span.
  NeedBytes(destination.size(), 1);
  const std::span<std::uint8_t> key = destination.subspan(1);
  switch (data_type) {
    case kDataTypeDate:
    case kDataTypeInteger:
    case kDataTypeTime:
      EncodeInt32Key(ReadInt32LE(value), key);
      break;
    case kDataTypeSmallInt:
      EncodeSmallIntKey(ReadInt16LE(value), key);
      break;
    case kDataTypeBoolean:
    case kDataTypeWord:
      EncodeWordKey(ReadUInt16LE(value), key);
      break;
    case kDataTypeLargeInt:
      EncodeInt64Key(ReadInt64LE(value), key);
      break;
    case kDataTypeFloat:
    case kDataTypeTimestamp:
      EncodeFloatKey(ReadDoubleLE(value), key);
      break;
    case kDataTypeBcd:
      NeedBytes(value.size(), classlib::kBcdSize);
      EncodeCurrencyKey(BcdToCurrency(classlib::ReadBcd(value)), key);
      break;
    case kDataTypeString:
      StringToKey(value, physical_size, key, locale, upper_case);
      break;
    default: {
      // A negative size counts as 0 and copies nothing.
      const std::size_t width = static_cast<std::size_t>(std::max(physical_size, 0));
      NeedBytes(value.size(), width);
      NeedBytes(key.size(), width);
      std::copy_n(value.begin(), width, key.begin());
      break;
    }
  }
}

}  // namespace dbe
