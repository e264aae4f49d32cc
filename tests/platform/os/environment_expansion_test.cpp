/*
 * Checks that %NAME% is replaced in a single pass when the variable is set, and otherwise stays as
 * written.
 */
#include "platform/os/environment_expansion.h"

#include <gtest/gtest.h>

#include "support/scoped_environment.h"

namespace {

TEST(ExpandEnvironmentStringsTest, ExpandsSetVariablesOnly) {
  testing_support::ScopedEnvironment env;
  env.Set("QVN_A", "alpha");
  env.Set("QVN_PCT", "%QVN_A%");
  env.Set("QVN_EMPTY", "");
  env.Unset("QVN_UNSET");
  struct Row {
    const char* name;
    const char* text;
    const char* expected;
  };
  // In "%QVN_UNSET%QVN_A%" the first name is not set, so its text stays, and its closing percent
  // sign serves as the opening one of %QVN_A%, which gives "%QVN_UNSETalpha".
  const Row rows[] = {
      {"plain", "no refs", "no refs"},
      {"one", "x/%QVN_A%/y", "x/alpha/y"},
      {"twice", "%QVN_A%%QVN_A%", "alphaalpha"},
      {"unset stays", "%QVN_UNSET%/y", "%QVN_UNSET%/y"},
      {"unset closer opens next", "%QVN_UNSET%QVN_A%", "%QVN_UNSETalpha"},
      {"empty value", "[%QVN_EMPTY%]", "[]"},
      {"value not expanded again", "%QVN_PCT%", "%QVN_A%"},
      {"lone percent", "50% off", "50% off"},
      {"empty name", "%%", "%%"},
      {"case matters", "%qvn_a%", "%qvn_a%"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(os::ExpandEnvironmentStrings(row.text), row.expected);
  }
}

}  // namespace
