/*
 * Compares installed and published version texts from a table and checks both the outcome number
 * and the exact message for the user.
 */
#include "update/version_compare.h"

#include <gtest/gtest.h>

namespace {

TEST(CompareVersionStrings, ComparesComponentByComponent) {
  struct Row {
    const char* installed;
    const char* published;
    int outcome;
    const char* message;
  };
  // Components compare as numbers, so 1.9 is older than 1.10. A missing or non-numeric component
  // counts as 0, which makes 1.2 equal 1.2.0 and 1.beta equal 1.0. A negative one is a format
  // error. Equal versions leave the message empty.
  const Row rows[] = {
      {"1.2", "1.2", 0, ""},
      {"1.2", "1.2.0", 0, ""},
      {"1.2", "1.2.1", 1, "A new version of Q is available (v1.2.1)."},
      {"1.9", "1.10", 1, "A new version of Q is available (v1.10)."},
      {"1.10", "1.9", 2, "You have a newer version of Q (v1.10) than what's on the web (v1.9)."},
      {" 2 . 0 ", "2.0", 0, ""},
      {"1.beta", "1.0", 0, ""},
      {"1.-1", "1.0", -1, "Version information for Q in wrong format."},
      {"1.0", "-1", -1, "Version information for Q in wrong format."},
      {"1.0", "", -1, "Remote version information for Q not found."},
      {"", "1.0", -1, "Local version information for Q not found."},
      {"\"1.2\".3", "\"1.2\".4", 1, "A new version of Q is available (v\"1.2\".4)."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.installed) + " vs " + row.published);
    std::string message;
    EXPECT_EQ(KV_CompareVersionStrings("Q", row.installed, row.published, message), row.outcome);
    EXPECT_EQ(message, row.message);
  }
}

}  // namespace
