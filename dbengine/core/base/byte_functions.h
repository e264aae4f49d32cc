// Byte comparison, minimum and maximum, and the buffer helpers of the engine's record, key and
// page code.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dbe {

// 0 when the count bytes are equal (always for count <= 0); else 1 or -1 by the first differing
// byte compared unsigned, the sign swapped when descending. A missing a gives 1, a missing b -1.
int CompareBytes(const void* a, const void* b, std::int32_t count, bool descending);

// Currency: a 64-bit count of ten-thousandths.
constexpr std::int32_t MaxInteger(std::int32_t a, std::int32_t b) { return std::max(a, b); }
constexpr std::int32_t MinInteger(std::int32_t a, std::int32_t b) { return std::min(a, b); }
constexpr std::int64_t MaxLargeInt(std::int64_t a, std::int64_t b) { return std::max(a, b); }
constexpr std::int64_t MinLargeInt(std::int64_t a, std::int64_t b) { return std::min(a, b); }
constexpr std::uint16_t MaxWord(std::uint16_t a, std::uint16_t b) { return std::max(a, b); }
constexpr std::uint16_t MinWord(std::uint16_t a, std::uint16_t b) { return std::min(a, b); }
constexpr std::int16_t MaxSmallInt(std::int16_t a, std::int16_t b) { return std::max(a, b); }
constexpr std::int16_t MinSmallInt(std::int16_t a, std::int16_t b) { return std::min(a, b); }
constexpr std::int64_t MaxCurrency(std::int64_t a, std::int64_t b) { return std::max(a, b); }
constexpr std::int64_t MinCurrency(std::int64_t a, std::int64_t b) { return std::min(a, b); }
constexpr long double MaxExtended(long double a, long double b) { return std::max(a, b); }
constexpr long double MinExtended(long double a, long double b) { return std::min(a, b); }
constexpr std::uint8_t MaxByte(std::uint8_t a, std::uint8_t b) { return std::max(a, b); }
constexpr std::uint8_t MinByte(std::uint8_t a, std::uint8_t b) { return std::min(a, b); }

// -n; the smallest 32-bit value stays itself, as two's complement wraps.
std::int32_t NegateInteger(std::int32_t n);

// n when it is a multiple of m, else the next multiple above it; n itself when m <= 0.
std::int32_t RoundUpToMultiple(std::int32_t n, std::int32_t m);

// Sizes a buffer: growing zero-fills the added bytes; shrinking happens only when asked; a size
// of 0 or less frees it. The buffer's size is its allocation.
void ResizeBuffer(std::int32_t size_bytes, std::vector<std::uint8_t>& buffer, bool shrink);

// The widest run a compressed key's count stores.
inline constexpr std::int32_t kMaxRunBytes = 254;

namespace byte_detail {
inline std::uint64_t LoadWord(const std::uint8_t* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}
}  // namespace byte_detail

// Leading equal bytes of a and b, at most n and at most 254 (the widest count a compressed key
// stores). Inline and a word at a time: it runs for every key a compressed leaf packs or a tree
// build lays out.
inline std::int32_t CommonPrefixLength(const std::uint8_t* a, const std::uint8_t* b,
                                       std::int32_t n) {
  const std::int32_t limit = std::min(n, kMaxRunBytes);
  std::int32_t length = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; length + 8 <= limit; length += 8) {
      // The first byte in memory is the word's lowest.
      const std::uint64_t differ =
          byte_detail::LoadWord(a + length) ^ byte_detail::LoadWord(b + length);
      if (differ != 0) return length + std::countr_zero(differ) / 8;
    }
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

// Zero bytes counted backwards from end (one past the last byte looked at), at most n and at
// most 254.
inline std::int32_t CountTrailingZeros(const std::uint8_t* end, std::int32_t n) {
  const std::int32_t limit = std::min(n, kMaxRunBytes);
  std::int32_t count = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; count + 8 <= limit; count += 8) {
      // The last byte in memory is the word's highest.
      const std::uint64_t word = byte_detail::LoadWord(end - count - 8);
      if (word != 0) return count + std::countl_zero(word) / 8;
    }
  }
  while (count < limit && end[-1 - count] == 0) ++count;
  return count;
}

// n zero bytes, at most 255.
void ZeroFill(std::uint8_t* p, std::int32_t n);

// Symmetric scramble in place: each byte is XORed with two key bytes that start as the seeds;
// after each byte the low key byte counts up and the high one down, modulo 256.
void ScrambleBytes(std::uint8_t* buffer, std::int32_t length, std::uint8_t seed_low,
                   std::uint8_t seed_high);

}  // namespace dbe
