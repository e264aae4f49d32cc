// A pseudo-random whole number in a range, from a generator seeded once per process.
#pragma once

#include <cstdint>

// low + (high - low) * r / 32768 rounded (0.5 added, then truncated), r a pseudo-random value
// in 0..32767. The generator is seeded with the current time at the first call.
std::int32_t KV_RandomInRange(std::int32_t low, std::int32_t high);

namespace util {

// The scaling of KV_RandomInRange for a given r in 0..32767.
std::int32_t ScaleToRange(std::int32_t low, std::int32_t high, std::int32_t r);

}  // namespace util
