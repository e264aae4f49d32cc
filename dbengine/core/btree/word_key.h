// A search key of up to 16 bytes that orders as unsigned bytes, held as two big-endian words:
// comparing it with a page entry takes two loads and compares instead of a library call, and a
// page search makes about as many of those as the page has levels of halving.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace dbe {

class TWordKey {
 public:
  static constexpr std::int32_t kMaxLength = 16;

  // Requires: 1 <= length <= kMaxLength; key holds length bytes. Inline: every change of an
  // index prepares its key once.
  TWordKey(const std::uint8_t* key, std::int32_t length)
      : high_mask_(LeadingBytes(length)), low_mask_(LeadingBytes(length - 8)) {
    if (length >= 8) {
      high_ = Load(key);
      if (length > 8) {
        low_ = length == kMaxLength ? Load(key + 8) : LeadingWord(key + 8, length - 8);
      }
    } else {
      high_ = LeadingWord(key, length);
    }
  }

  // -1, 0 or 1 as memcmp over the length. Requires: entry may be read for 8 bytes, and for 16
  // when the length passes 8 (bytes past the length are masked off, never compared).
  int Compare(const std::uint8_t* entry) const {
    const std::uint64_t high = Load(entry) & high_mask_;
    if (high != high_) return high < high_ ? -1 : 1;
    if (low_mask_ == 0) return 0;
    const std::uint64_t low = Load(entry + 8) & low_mask_;
    if (low != low_) return low < low_ ? -1 : 1;
    return 0;
  }

 private:
  static std::uint64_t Load(const std::uint8_t* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
  }
  // The first count (1..7) bytes at at as the leading bytes of a big-endian word, the rest
  // zero: the caller's key may end before a whole word, so nothing past count is read.
  static std::uint64_t LeadingWord(const std::uint8_t* at, std::int32_t count) {
    std::uint64_t word = 0;
    std::int32_t i = 0;
    if (count >= 4) {
      // Most keys of a few bytes start with a 4-byte number: one load for it.
      std::uint32_t four = 0;
      std::memcpy(&four, at, sizeof four);
      if constexpr (std::endian::native == std::endian::little) four = __builtin_bswap32(four);
      word = std::uint64_t{four} << 32;
      i = 4;
    }
    for (; i < count; ++i) word |= std::uint64_t{at[i]} << (56 - 8 * i);
    return word;
  }
  // The leading bytes of a big-endian word.
  static std::uint64_t LeadingBytes(std::int32_t count) {
    if (count <= 0) return 0;
    if (count >= 8) return ~std::uint64_t{0};
    return ~(~std::uint64_t{0} >> (8 * count));
  }

  std::uint64_t high_mask_;
  std::uint64_t low_mask_;
  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

}  // namespace dbe
