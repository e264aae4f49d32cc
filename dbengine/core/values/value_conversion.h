// Conversion of raw values between the engine's data types, in place in a value buffer, and the
// small readers and normalisers that go with it. Value layouts (little-endian):
//   1 string      text, zero byte (the size counts it)    8 BCD        34-byte class-library record
//   2 date        int32 day number, 0001-01-01 is day 1   9, 15 bytes  raw bytes
//   3 BLOB        the BLOB's bytes / memo text             10 time      int32 ms since midnight
//   4 boolean     uint16, 0 false                         11 timestamp double: day x 86400000 + ms
//   5 smallint    int16      6 integer  int32             12 word      uint16
//   7 float       double                                  18 largeint  int64
// The converters raise nothing: failure is the result. The readers below require a span that
// holds the value and throw std::out_of_range otherwise.
#pragma once

#include <cstdint>
#include <span>

#include "dbengine/core/values/field_data_type.h"

namespace dbe {

// Booleans that this converter makes from numbers.
inline constexpr std::uint16_t kConvertedTrue = 0xFFFF;

// The buffer holds the source value on entry and the target value on exit. Fixed-width targets
// are written in their own width (zero-padded up to dest_size), text targets with their
// terminator. Same types: only a string cut to dest_size. BLOB and unknown sources: unchanged,
// true. Bytes sources stay as they are (a BLOB target gets dest_size zeros and false). A pair
// the engine does not convert, text that does not parse or a value out of the target's range
// gives false with dest_size zero bytes (an empty text for a text target). A buffer too small
// for the source or the result counts as a failed conversion.
bool ConvertFieldValue(TFieldDataType src_type, std::uint16_t src_size, std::uint8_t src_scale,
                       TFieldDataType dest_type, std::uint16_t dest_size,
                       std::uint8_t dest_scale, std::span<std::uint8_t> buffer);

// 0 and 1 stay; every other value is 1.
std::uint16_t NormalizeBoolean(std::uint16_t value);
// -1, 0 or 1 by sign.
std::int32_t NormalizeCompareResult(std::int32_t value);

// Smallint, integer, word and largeint exactly; float as stored; BCD as currency / 10000.
// Requires: one of those six types; any other type gives 0.
long double NumericValueToFloat(TFieldDataType type, std::span<const std::uint8_t> value);
// Smallint sign-extended, word zero-extended, integer as stored, largeint its low 32 bits;
// 0 for every other type.
std::int32_t IntegerArgumentValue(TFieldDataType type, std::span<const std::uint8_t> value);

}  // namespace dbe
