/*
 * Draws a number in 0..32767 and scales it linearly to the requested range.
 */
#include "util/kv_random.h"

#include <chrono>
#include <random>

namespace util {

std::int32_t ScaleToRange(std::int32_t low, std::int32_t high, std::int32_t r) {
  // Subtracting as doubles keeps a wide range from overflowing 32 bits. For 1..6, r = 32767 gives
  // about 6.49985, truncated to 6.
  const double span = static_cast<double>(high) - static_cast<double>(low);
  return static_cast<std::int32_t>(low + span * r / 32768.0 + 0.5);
}

}  // namespace util

std::int32_t KV_RandomInRange(std::int32_t low, std::int32_t high) {
  // The process's one generator; all callers run on the GUI thread.
  static std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(
      std::chrono::system_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<std::int32_t> draw(0, 32767);
  return util::ScaleToRange(low, high, draw(generator));
}
