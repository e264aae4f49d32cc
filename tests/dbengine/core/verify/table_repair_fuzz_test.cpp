// Whole small tables with random byte patches in their data, index and BLOB files go through
// verify and repair: no crash, hang or unbounded allocation (the sanitizers watch), and a
// repaired table opens and verifies with nothing new to report.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "table_repair_fuzz_entry.h"

namespace dbe {
namespace {

TEST(TableRepairFuzzTest, PatchedTablesRepairToTablesThatVerify) {
  testing::TTableRepairFuzzer fuzzer;
  std::mt19937 random(20261213);
  int repaired = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<std::uint8_t> input;
    const int patches = 1 + static_cast<int>(random() % 4);
    for (int p = 0; p < patches; ++p) {
      const std::uint32_t offset = random();
      const std::uint8_t length = static_cast<std::uint8_t>(1 + random() % 8);
      input.insert(input.end(), {static_cast<std::uint8_t>(random() % 3),
                                 static_cast<std::uint8_t>(offset),
                                 static_cast<std::uint8_t>(offset >> 8),
                                 static_cast<std::uint8_t>(offset >> 16), length});
      for (int i = 0; i < length; ++i) input.push_back(static_cast<std::uint8_t>(random()));
    }
    const testing::TTableRepairFuzzResult result =
        fuzzer.RunOnce(input.data(), input.size());
    EXPECT_TRUE(result.Sound) << "round " << round << ": " << result.Problem;
    if (result.Repaired) ++repaired;
  }
  EXPECT_GT(repaired, 20) << "patches must also leave tables that open for repair";
}

// Inputs the fuzzer found once.
TEST(TableRepairFuzzTest, FoundInputsStaySound) {
  const std::vector<std::vector<std::uint8_t>> inputs = {
      {0xFF, 0x2F, 0x00, 0x00, 0x60, 0x00},  // the data header's field count becomes 0
      {0x06, 0x31, 0x00, 0x06, 0x32, 0x00, 0x00, 0x06},
      {0x06, 0xA4, 0xC8, 0xC8, 0x04, 0x00, 0x06},  // the memo field's type becomes 0
  };
  testing::TTableRepairFuzzer fuzzer;
  for (const std::vector<std::uint8_t>& input : inputs) {
    const testing::TTableRepairFuzzResult result =
        fuzzer.RunOnce(input.data(), input.size());
    EXPECT_TRUE(result.Sound) << result.Problem;
  }
}

}  // namespace
}  // namespace dbe
