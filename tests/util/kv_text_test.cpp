#include "util/kv_text.h"

#include <gtest/gtest.h>

#include <string>

#include "util/kv_trailing_delimiter.h"

namespace {

TEST(KvTrim, RemovesOnlyBlanksTabsAndLineEnds) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {" \t\r\nabc \r\n", "abc"},
      {"\vabc\f", "\vabc\f"},
      {" a b ", "a b"},
      {" \t\r\n", ""},
      {"", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    std::string text = row.text;
    KV_Trim(text);
    EXPECT_EQ(text, row.expected);
  }
}

TEST(TrimSpaceAndControls, RemovesEveryCodeUpTo32) {
  EXPECT_EQ(util::TrimSpaceAndControls("\x01\v a b\f\x1f "), "a b");
  EXPECT_EQ(util::TrimSpaceAndControls("\xA0x\xA0"), "\xA0x\xA0");  // no-break space stays
}

TEST(KvReplaceAll, Cases) {
  const struct {
    const char* name;
    std::string text;
    std::string search;
    std::string replacement;
    bool skip_escaped;
    int count;
    std::string expected;
  } cases[] = {
      {"two occurrences", "%l and %l", "%l", "X", false, 2, "X and X"},
      {"replacement holds the search", "aa", "a", "aa", false, 2, "aaaa"},
      {"escaped occurrence stays", "\\\\n \\n", "\\n", "NL", true, 1, "\\\\n NL"},
      {"escape ignored without the flag", "\\\\n", "\\n", "NL", false, 1, "\\NL"},
      {"search without backslash ignores escapes", "\\x", "x", "y", true, 1, "\\y"},
      {"occurrence at position 0", "\\nabc", "\\n", "NL", true, 1, "NLabc"},
      {"no occurrence", "abc", "z", "y", false, 0, "abc"},
      {"empty search", "abc", "", "y", false, 0, "abc"},
      {"replacement removes", "a-b-c", "-", "", false, 2, "abc"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    EXPECT_EQ(KV_ReplaceAll(text, row.search, row.replacement, row.skip_escaped), row.count);
    EXPECT_EQ(text, row.expected);
  }
}

TEST(KvbReplaceAll, HasNoEscapeRule) {
  std::string text = "\\\\n";
  EXPECT_EQ(Kvb_ReplaceAll(text, "\\n", "NL"), 1);
  EXPECT_EQ(text, "\\NL");
}

TEST(KvToLower, LowersOnlyAsciiLetters) {
  EXPECT_EQ(KV_ToLower("AbZ@[\xC0\xC9"), "abz@[\xC0\xC9");
}

TEST(KvMin, SmallerOfTwo) {
  EXPECT_EQ(KV_Min(3, -4), -4);
  EXPECT_EQ(KV_Min(-2147483647 - 1, 2147483647), -2147483647 - 1);
}

TEST(KvRemoveTrailingSlash, Cases) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"/a/b/", "/a/b"}, {"C:\\a\\", "C:\\a"}, {"a//", "a/"}, {"/", "/"},
      {"\\", "\\"},      {"", ""},             {"ab", "ab"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    std::string text = row.text;
    KV_RemoveTrailingSlash(text);
    EXPECT_EQ(text, row.expected);
  }
}

}  // namespace
