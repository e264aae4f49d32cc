// Runs the key-script fuzz step over a fixed-seed stream of mutated scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_script_fuzz.h"
#include "support/mutated_inputs.h"

namespace capture::testing {
namespace {

// The mode byte goes first, where the fuzz step reads its bits: 1 for console mode, 2 for Shift
// held, 4 for Alt held, so mode 6 holds both.
std::vector<std::uint8_t> Seed(char mode, const std::string& script) {
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(mode)};
  bytes.insert(bytes.end(), script.begin(), script.end());
  return bytes;
}

// The seeds mix well-formed scripts with unclosed groups and stray braces; -1 means that no
// mutation failed.
TEST(KeyScriptFuzz, NoScriptLeavesAKeyDown) {
  const std::vector<std::vector<std::uint8_t>> seeds = {
      Seed(0, "+abc^{HOME}%{F4}!a{ENTER 3}~{+}{{}{}}"),
      Seed(1, "{ENTER}{NEWLINE 2}{TAB}^(x{BELL}){\\0169}"),
      Seed(2, "+(^(%(!(a)b)c)d){SLEEP 5}{hello 2}"),
      Seed(6, "{NUMPADMUTIPLY}{PRTSC}%{PRTSC}}{{}+"),
      Seed(3, "+{(}^{)}!{}}%{ 3}{a 99}(((+(((x"),
  };
  EXPECT_EQ(testing_support::FirstFailingMutation(seeds, 1500, 0x5eed, FuzzKeyScriptOnce), -1);
}

}  // namespace
}  // namespace capture::testing
