// Random texts of quotes, backslashes, blanks and line ends through the parsers of tool command
// lines, environment lines and tool output: no crash, and their invariants hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tool_text_fuzz_entry.h"

namespace {

TEST(ToolTextFuzzTest, RandomTextsKeepTheParsersInvariants) {
  std::mt19937 random(20261213);
  const char alphabet[] = {'"', '\\', ' ', '\t', '\r', '\n', 'a', '=', '\0', '\x96'};
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> input(1 + random() % 40);
    input[0] = static_cast<std::uint8_t>(random());
    for (std::size_t i = 1; i < input.size(); ++i) {
      input[i] = static_cast<std::uint8_t>(alphabet[random() % sizeof alphabet]);
    }
    ASSERT_TRUE(runner_test::FuzzToolTextOnce(input.data(), input.size())) << "round " << round;
  }
}

}  // namespace
