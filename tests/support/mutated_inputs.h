// The deterministic run of a fuzz step: fixed seeds, each changed by a few random bytes and
// sometimes cut short, from one fixed random sequence, so every run repeats the same cases.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace testing_support {

// Calls step with rounds mutated copies of the seeds (taken in turn); stops at the first false
// and returns the round it failed in, or -1.
inline int FirstFailingMutation(const std::vector<std::vector<std::uint8_t>>& seeds, int rounds,
                                std::uint32_t random_seed,
                                const std::function<bool(const std::uint8_t*, std::size_t)>& step) {
  std::mt19937 random(random_seed);
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::uint8_t> input = seeds[static_cast<std::size_t>(round) % seeds.size()];
    const int flips = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < flips && !input.empty(); ++i) {
      input[random() % input.size()] = static_cast<std::uint8_t>(random());
    }
    if (random() % 5 == 0 && !input.empty()) input.resize(random() % input.size());
    if (!step(input.data(), input.size())) return round;
  }
  return -1;
}

}  // namespace testing_support
