// Order-preserving key images of field values: every non-text value is written most significant
// byte first in a form whose unsigned byte order is the value order, so index keys compare with
// CompareBytes; strings compare as their (optionally upper-cased) null-terminated characters.
//
// Key forms:
//   signed 32-bit (integer, date day number, time ms)  4 bytes  big-endian, top bit inverted
//   signed 16-bit (smallint)                            2 bytes  big-endian, top bit inverted
//   unsigned 16-bit (word, boolean)                     2 bytes  big-endian
//   signed 64-bit (largeint; currency, BCD)             8 bytes  big-endian, top bit inverted
//   8-byte float (float, timestamp)                     8 bytes  >= 0 (also -0.0): IEEE bits
//                                                                big-endian, top bit set;
//                                                                < 0: every bit inverted
//   string                                 physical size bytes  characters, NUL, zero-filled
//   any other type                         physical size bytes  the value's bytes unchanged
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>

#include "dbengine/core/values/field_data_type.h"
#include "platform/classlib/currency.h"

namespace dbe {

// Each writes its form at the start of the destination; a destination shorter than the form
// throws std::out_of_range.
// Inline: every integer key field, and every RecordID a key ends in, is written through it.
inline void EncodeInt32Key(std::int32_t value, std::span<std::uint8_t> destination) {
  if (destination.size() < 4) throw std::out_of_range("key buffer too short");
  auto image = static_cast<std::uint32_t>(value) ^ 0x80000000u;
  if constexpr (std::endian::native == std::endian::little) image = __builtin_bswap32(image);
  std::memcpy(destination.data(), &image, sizeof image);
}
void EncodeSmallIntKey(std::int16_t value, std::span<std::uint8_t> destination);
void EncodeWordKey(std::uint16_t value, std::span<std::uint8_t> destination);
void EncodeInt64Key(std::int64_t value, std::span<std::uint8_t> destination);
void EncodeCurrencyKey(classlib::Currency value, std::span<std::uint8_t> destination);
void EncodeFloatKey(double value, std::span<std::uint8_t> destination);

// The stored width of a field's value: string size + 1 (wide characters, subtype 32:
// 2 x size + 1); date, integer, time 4; float, timestamp, largeint 8; boolean, smallint,
// word 2; BCD 34; any other type its declared size.
std::uint16_t ComputePhysicalSize(TFieldDataType data_type, TFieldSubType sub_type,
                                  std::uint16_t size);

// Bytes of a field's key image: 8 for BCD (keyed as currency), else the physical size.
std::int32_t GetKeySize(TFieldDataType data_type, std::int32_t physical_size);

// Writes the field's key image from destination[1] on; destination[0] is the caller's (the
// key's presence byte). The value is the field's stored form (little-endian). A BCD value is
// rounded to currency, so BCD values that differ only past the fourth decimal give one key.
// Strings are copied up to their terminator or the value's end, at most physical_size - 1
// characters, the rest zero-filled, and upper-cased under the locale when upper_case is set.
// Throws std::out_of_range when the destination holds fewer than 1 + key size bytes or a
// non-string value fewer than its stored width; classlib::EConvertError for a malformed BCD.
void FieldValueToKey(TFieldDataType data_type, std::int32_t physical_size,
                     std::span<const std::uint8_t> value, std::span<std::uint8_t> destination,
                     std::uint32_t locale, bool upper_case);

}  // namespace dbe
