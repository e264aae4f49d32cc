/*
 * Scales an integer by a ratio, working on magnitudes and putting the sign back last.
 */
#include "platform/classlib/rect.h"

namespace classlib {

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t half = (c < 0 ? -static_cast<std::int64_t>(c) : c) / 2;
  const bool negative = (product < 0) != (c < 0);
  // Adding half the divisor makes the truncating division round: 5 * 1 / 2 becomes (5 + 1) / 2 =
  // 3.
  const std::int64_t magnitude = (product < 0 ? -product : product) + half;
  const std::int64_t divisor = c < 0 ? -static_cast<std::int64_t>(c) : c;
  const std::int64_t result = magnitude / divisor;
  return static_cast<std::int32_t>(negative ? -result : result);
}

}  // namespace classlib
