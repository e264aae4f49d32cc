/*
 * Checks the matching of names against patterns with * and ?, in the way Windows lists folders. A
 * table covers the rules and their edge cases, and a second test guards the running time on a
 * pattern full of stars.
 */
#include "platform/os/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WildcardTest, MatchesAsWindowsListingsDo) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // A final .* also matches a name without an extension, so abc.* takes abc but not abcd, and *.*
  // takes README. A ? needs exactly one character, while * may stand for none.
  const Case cases[] = {
      {"a.preset", "*.preset", true},
      {"A.PRESET", "*.preset", true},
      {"a.preset.format", "*.preset", false},
      {"a.preset.format", "*.preset.format", true},
      {"x.preset", "*.preset.format", false},
      {"README", "*.*", true},
      {"a.b.c", "*.*", true},
      {".hidden", "*.*", true},
      {"abc", "abc.*", true},
      {"abc.txt", "abc.*", true},
      {"abcd", "abc.*", false},
      {"ab", "a?", true},
      {"a", "a?", false},
      {"abc", "a*c", true},
      {"abcb", "a*c", false},
      {"", "*", true},
      {"", "?", false},
      {"caf\xC9.txt", "CAF\xE9*", true},  // Windows-1252 letters fold too
      {"x*y", "x*y", true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.name) + " ~ " + row.pattern);
    EXPECT_EQ(os::MatchesWildcard(row.name, row.pattern), row.matches);
  }
}

TEST(WildcardTest, ManyStarsOnALongMissStayFast) {
  // An exponential matcher would not finish this in any reasonable time.
  const std::string name(5000, 'a');
  // The name has no b, so the match can only fail, and a matcher that retries each star would
  // first go through a vast number of ways to share out the letters.
  const std::string pattern = std::string(40, '*') + std::string(30, 'a') + "*b";
  EXPECT_FALSE(os::MatchesWildcard(name, pattern));
  // With a b at the end the same pattern must match, so speed is not gained by giving up early.
  EXPECT_TRUE(os::MatchesWildcard(name + "b", pattern));
}

}  // namespace
