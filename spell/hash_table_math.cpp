/*
 * Picks table sizes and turns a text into its home slot with a multiplier that changes after each
 * byte.
 */
#include "hash_table_math.h"

#include <algorithm>

namespace spell {
namespace {

// Two's-complement wrap of a 32-bit product or sum, without signed overflow.
std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }

}  // namespace

std::int32_t NextHashSize(std::int64_t count) {
  // The sizes ascend, so the first match is the smallest: 251 entries give 509.
  for (const std::int32_t size : kHashTableSizes) {
    if (size > count) return size;
  }
  return kHashTableSizes.back();
}

bool IsStoredHashSize(std::int64_t size) {
  return size == 0 ||
         std::find(kHashTableSizes.begin(), kHashTableSizes.end(), size) != kHashTableSizes.end();
}

std::int32_t HashText(std::string_view text, std::int32_t size) {
  if (size < 2) return 0;
  std::int32_t h = 0;
  std::int32_t b = 31415;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) break;
    // For "ab" and size 251, h is 97, b becomes 195, then 98 + 195 * 97 = 19013 leaves 188.
    h = Wrap(c + static_cast<std::uint32_t>(b) * static_cast<std::uint32_t>(h)) % size;
    if (h < 0) h = (-h) % size;
    b = Wrap(static_cast<std::uint32_t>(b) * 27183u) % (size - 1);
  }
  return h;
}

}  // namespace spell
