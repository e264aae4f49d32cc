#include "util/kv_windows_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/mutated_inputs.h"
#include "windows_arguments_fuzz.h"

namespace kv_windows_arguments_test {

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> arguments;
};

TEST(KvWindowsArguments, SplitsAsAWindowsProgramDoes) {
  const SplitCase cases[] = {
      {"empty", "", {}},
      {"blanks only", " \t ", {}},
      {"words", "  a\tb  c ", {"a", "b", "c"}},
      {"quoted blank", "\"a b\" c", {"a b", "c"}},
      {"quotes inside a word", "x\"y z\"w", {"xy zw"}},
      {"empty quotes", "\"\" a", {"", "a"}},
      {"doubled quote inside quotes", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"escaped quote", "a\\\"b", {"a\"b"}},
      {"even backslashes before quote", "\"a\\\\\" b", {"a\\", "b"}},
      {"odd backslashes before quote", "a\\\\\\\"b", {"a\\\"b"}},
      {"backslashes elsewhere", "C:\\dir\\ x\\\\y", {"C:\\dir\\", "x\\\\y"}},
      {"unclosed quote", "\"a b", {"a b"}},
      {"trailing backslashes", "a\\\\", {"a\\\\"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(KV_SplitWindowsArguments(row.text), row.arguments);
  }
}

TEST(KvWindowsArguments, FuzzStepOnMutatedSeeds) {
  const auto bytes = [](std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  const std::vector<std::vector<std::uint8_t>> seeds = {
      bytes("/usr/bin/x --a \"$$1 b\" c\\\\\\\" \"\"d\"\""), bytes("a\tb  c"),
      bytes("\"\" \\\\\"x")};
  EXPECT_EQ(testing_support::FirstFailingMutation(seeds, 2000, 42,
                                                 util::testing::FuzzWindowsArgumentsOnce),
            -1);
}

}  // namespace kv_windows_arguments_test
