// Mutated pages, headers and definitions fed to the index file's readers: no crash, no
// out-of-bounds access (under the sanitizers), and whatever reads back packs again.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dbengine/core/format/index_page_layout.h"
#include "index_page_fuzz_entry.h"

namespace dbe {
namespace {

// A sound compressed leaf to start from, so that many mutations stay near valid pages.
std::vector<std::uint8_t> Seed(std::uint8_t format_byte) {
  std::vector<std::uint8_t> input = {0, 9, format_byte};
  const TPageFormat format{64, 9, (format_byte & 1) != 0,
                           static_cast<std::uint8_t>((format_byte >> 1) % 4), false};
  const std::int32_t slot = ExpandedEntryBytes(format, kLeafPage);
  std::vector<std::uint8_t> data(3 * static_cast<std::size_t>(slot), 0);
  for (int i = 0; i < 3; ++i) {
    data[static_cast<std::size_t>(i * slot)] = 1;
    data[static_cast<std::size_t>(i * slot + 2)] = static_cast<std::uint8_t>(i);
  }
  std::vector<std::uint8_t> image(64);
  if (!PackPageImage(format, {kLeafPage, 3, 0, 0, 0}, data, image)) return input;
  input.insert(input.end(), image.begin(), image.end());
  input.resize(input.size() + 700, 0);
  return input;
}

TEST(IndexPageFuzzTest, MutatedInputsNeverCrashTheReaders) {
  std::mt19937 random(20240611);
  const std::vector<std::vector<std::uint8_t>> seeds = {Seed(0), Seed(2), Seed(4), Seed(6),
                                                        Seed(5), Seed(7)};
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::uint8_t> input = seeds[static_cast<std::size_t>(round) % seeds.size()];
    const int flips = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < flips; ++i) {
      const std::size_t at = random() % std::min<std::size_t>(input.size(), 90);
      input[at] = static_cast<std::uint8_t>(random());
    }
    if (round % 7 == 0) input.resize(random() % input.size());
    EXPECT_TRUE(testing::FuzzIndexPageOnce(input.data(), input.size()));
  }
}

}  // namespace
}  // namespace dbe
