#include "util/kv_windows_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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

}  // namespace
