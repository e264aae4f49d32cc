#include "dbengine/core/btree/word_key.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace dbe {
namespace {

// The first count (0..8) bytes at at as the leading bytes of a big-endian word, the rest zero:
// the caller's key may end before a whole word, so nothing past count is read.
std::uint64_t LeadingWord(const std::uint8_t* at, std::int32_t count) {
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

}  // namespace

TWordKey::TWordKey(const std::uint8_t* key, std::int32_t length)
    : high_mask_(LeadingBytes(length)), low_mask_(LeadingBytes(length - 8)) {
  length = std::clamp(length, 0, kMaxLength);
  high_ = length >= 8 ? Load(key) : LeadingWord(key, length);
  if (length > 8) low_ = length == kMaxLength ? Load(key + 8) : LeadingWord(key + 8, length - 8);
}

}  // namespace dbe
