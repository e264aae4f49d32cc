// Mutated old tables fed to the old-format readers: no crash, no read outside the bytes
// (under the sanitizers), and damage always reported as the corruption error.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "old_table_builder.h"
#include "old_table_fuzz_entry.h"

namespace dbe {
namespace {

std::vector<std::vector<std::uint8_t>> Seeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  for (std::uint8_t version = 0; version <= 5; ++version) {
    const old_tables::TOldTableFiles files = old_tables::BuildOldTable({.Version = version});
    const std::vector<std::uint8_t>* parts[] = {&files.Data, &files.Index, &files.Blob};
    for (std::uint8_t reader = 0; reader < 3; ++reader) {
      std::vector<std::uint8_t> seed = {reader, version};
      seed.insert(seed.end(), parts[reader]->begin(), parts[reader]->end());
      seeds.push_back(std::move(seed));
    }
  }
  return seeds;
}

TEST(OldTableFuzzTest, MutatedOldFilesNeverCrashTheReaders) {
  std::mt19937 random(20261213);
  const std::vector<std::vector<std::uint8_t>> seeds = Seeds();
  for (const std::vector<std::uint8_t>& seed : seeds) {
    EXPECT_TRUE(testing::FuzzOldTableOnce(seed.data(), seed.size()));
  }
  // Flips land in the headers, definitions and chain links, where the counts and offsets are.
  const std::size_t hot_spots[] = {9, 13, 15, 23, 25, 150, 216, 3893, 3952, 3980, 4105};
  for (int round = 0; round < 1500; ++round) {
    std::vector<std::uint8_t> input = seeds[static_cast<std::size_t>(round) % seeds.size()];
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i) {
      const std::size_t near = hot_spots[random() % std::size(hot_spots)] + random() % 8;
      const std::size_t at = random() % 2 == 0 ? near : random() % input.size();
      if (at < input.size()) input[at] = static_cast<std::uint8_t>(random());
    }
    if (round % 5 == 0) input.resize(random() % input.size());
    ASSERT_TRUE(testing::FuzzOldTableOnce(input.data(), input.size())) << round;
  }
}

}  // namespace
}  // namespace dbe
