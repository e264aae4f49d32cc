/*
 * Sums the set bits of a span, two words per instruction where build and processor allow it, else
 * word by word; both ways give the same total, 0 for an empty span.
 */
#include "dbengine/core/base/word_bit_count.h"

#include <bit>

namespace dbe {

std::int64_t CountSetBitsPortable(std::span<const std::uint32_t> words) {
  std::int64_t set = 0;
  for (const std::uint32_t word : words) {
    if (word != 0) set += std::popcount(word);
  }
  return set;
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

namespace {

// Compiled for the instruction whatever the build targets; called only where it exists.
__attribute__((target("popcnt"))) std::int64_t CountWithInstruction(
    std::span<const std::uint32_t> words) {
  const std::size_t size = words.size();
  std::int64_t set = 0;
  std::size_t w = 0;
  // With 5 words this takes pairs 0-1 and 2-3 and leaves word 4; a bound of size - 1 would wrap on
  // an empty span.
  for (; w + 1 < size; w += 2) {
    // Widened before the shift, as shifting 32 bits by 32 is undefined.
    set += __builtin_popcountll(std::uint64_t{words[w]} | (std::uint64_t{words[w + 1]} << 32));
  }
  if (w < size) set += __builtin_popcount(words[w]);
  return set;
}

}  // namespace

bool HasBitCountInstruction() {
  // The processor is asked once; later calls reuse the answer.
  static const bool has = __builtin_cpu_supports("popcnt") != 0;
  return has;
}

std::int64_t CountSetBits(std::span<const std::uint32_t> words) {
  return HasBitCountInstruction() ? CountWithInstruction(words) : CountSetBitsPortable(words);
}

#else

bool HasBitCountInstruction() { return false; }

std::int64_t CountSetBits(std::span<const std::uint32_t> words) {
  return CountSetBitsPortable(words);
}

#endif

}  // namespace dbe
