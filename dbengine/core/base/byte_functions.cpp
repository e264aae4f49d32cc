/*
 * Low-level helpers on raw bytes and 32-bit sizes, each independent of the others and without
 * shared state. Lengths are signed, and a count of zero or less leaves the bytes alone or, in
 * ResizeBuffer, frees the buffer.
 */
#include "dbengine/core/base/byte_functions.h"

#include <cstring>

namespace dbe {
namespace {
constexpr std::int32_t kMaxZeroFillBytes = 255;
}  // namespace

int CompareBytes(const void* a, const void* b, std::int32_t count, bool descending) {
  // Checked before count and regardless of descending; if both are missing, the result is 1.
  if (a == nullptr) return 1;
  if (b == nullptr) return -1;
  const auto* left = static_cast<const std::uint8_t*>(a);
  const auto* right = static_cast<const std::uint8_t*>(b);
  for (std::int32_t i = 0; i < count; ++i) {
    if (left[i] != right[i]) {
      const int result = left[i] > right[i] ? 1 : -1;
      return descending ? -result : result;
    }
  }
  return 0;
}

std::int32_t NegateInteger(std::int32_t n) {
  // Unsigned arithmetic wraps by definition, whereas negating the smallest signed value would
  // overflow.
  return static_cast<std::int32_t>(0U - static_cast<std::uint32_t>(n));
}

std::int32_t RoundUpToMultiple(std::int32_t n, std::int32_t m) {
  if (m <= 0) return n;
  const std::int64_t remainder = n % m;
  if (remainder == 0) return n;
  // The remainder has the sign of n. For m = 4, 10 gives 10 + (4 - 2) = 12 and -10 gives -10 + 2 =
  // -8.
  const std::int64_t wide = n > 0 ? std::int64_t{n} + (m - remainder) : std::int64_t{n} - remainder;
  return static_cast<std::int32_t>(wide);
}

void ResizeBuffer(std::int32_t size_bytes, std::vector<std::uint8_t>& buffer, bool shrink) {
  if (size_bytes <= 0) {
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<std::uint8_t>().swap(buffer);
    return;
  }
  const auto size = static_cast<std::size_t>(size_bytes);
  if (size > buffer.size()) {
    buffer.resize(size, 0);
  } else if (size < buffer.size() && shrink) {
    buffer.resize(size);
    buffer.shrink_to_fit();
  }
}

void ZeroFill(std::uint8_t* p, std::int32_t n) {
  const std::int32_t count = std::min(n, kMaxZeroFillBytes);
  if (count > 0) std::memset(p, 0, static_cast<std::size_t>(count));
}

void ScrambleBytes(std::uint8_t* buffer, std::int32_t length, std::uint8_t seed_low,
                   std::uint8_t seed_high) {
  std::uint8_t low = seed_low;
  std::uint8_t high = seed_high;
  for (std::int32_t i = 0; i < length; ++i) {
    // Seeds 1 and 2 give the masks 3, 3, 3 and then 4 ^ 255 = 251.
    buffer[i] = static_cast<std::uint8_t>(buffer[i] ^ low ^ high);
    ++low;
    --high;
  }
}

}  // namespace dbe
