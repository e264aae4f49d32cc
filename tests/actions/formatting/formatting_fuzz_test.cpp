// Random texts of quotes, backslashes, blanks, line ends, regular-expression syntax and the
// directive prefix through the formatting dialog's parsers: no crash, and their invariants hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "formatting_fuzz_entry.h"

namespace {

TEST(FormattingFuzzTest, RandomTextsKeepTheInvariants) {
  std::mt19937 random(20261214);
  const char alphabet[] = {'"', '\\', ' ', '\t', '\r', '\n', 'a', '(', ')', '*', '+', '?', '[', ']',
                           '|', '$', '^', '.', ',', 'Q', 'V', 'N', ':', '\x96', '\xE9', '{', '}'};
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::uint8_t> input(1 + random() % 48);
    input[0] = static_cast<std::uint8_t>(random());
    for (std::size_t i = 1; i < input.size(); ++i) {
      input[i] = static_cast<std::uint8_t>(alphabet[random() % sizeof alphabet]);
    }
    if (round % 5 == 0 && input.size() > 8) {
      const char prefix[] = "$$$QVN:";
      for (std::size_t i = 0; i < 7; ++i) input[1 + i] = static_cast<std::uint8_t>(prefix[i]);
    }
    ASSERT_TRUE(formatting_test::FuzzFormattingOnce(input.data(), input.size())) << "round " << round;
  }
}

}  // namespace
