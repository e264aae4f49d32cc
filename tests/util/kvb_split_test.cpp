#include "util/kvb_split.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* name;
  std::string text;
  std::string separator;
  bool flag;
  bool result;
  std::string piece;
  std::string rest;
};

TEST(KvbSplitAtFirst, Cases) {
  const Case cases[] = {
      {"first of several", "a=b=c", "=", false, true, "a", "b=c"},
      {"whole separator", "a-b--c", "--", false, true, "a-b", "c"},
      {"trim both", " a \x01= b ", "=", true, true, "a", "b"},
      {"no trim", " a = b ", "=", false, true, " a ", " b "},
      {"missing, trimmed", " abc ", "=", true, true, "abc", ""},
      {"missing, kept", " abc ", "=", false, true, " abc ", ""},
      {"separator is last", "abc=", "=", false, true, "abc", ""},
      {"quotes do not protect", "\"a=b\"", "=", false, true, "\"a", "b\""},
      {"empty separator", "abc", "", false, true, "abc", ""},
      {"empty", "", "=", false, false, "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    std::string head = "stale";
    EXPECT_EQ(Kvb_SplitAtFirst(text, head, row.separator, row.flag), row.result);
    EXPECT_EQ(head, row.piece);
    EXPECT_EQ(text, row.rest);
  }
}

TEST(KvbSplitAtLast, Cases) {
  const Case cases[] = {
      {"last dot", "app.tar.gz", ".", false, true, "gz", "app.tar"},
      // The tail starts the separator's length past the match; callers pass one character.
      {"last of a set of characters", "a\\bc/de", "\\/", false, true, "e", "a\\bc"},
      {"at the end", "abc.", ".", false, true, "", "abc"},
      {"at the start", ".abc", ".", false, true, "abc", ""},
      {"trimmed", " a . b ", ".", true, true, "b", "a"},
      {"missing", " abc ", ".", false, true, " abc ", ""},
      {"empty", "", ".", false, false, "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    std::string tail = "stale";
    EXPECT_EQ(Kvb_SplitAtLast(text, tail, row.separator, row.flag), row.result);
    EXPECT_EQ(tail, row.piece);
    EXPECT_EQ(text, row.rest);
  }
}

TEST(KvbSplitAtLastUnquoted, Cases) {
  const Case cases[] = {
      {"quoted program path", "\"/opt/My Tools/app\"  -v", " ", true, true, "-v",
       "\"/opt/My Tools/app\""},
      {"quoted backslash path", "\"C:\\Program Files\\app.exe\" -v", " ", true, true, "-v",
       "\"C:\\Program Files\\app.exe\""},
      {"separator kept in the rest", "a,b", ",", true, true, "b", "a,"},
      {"separator first", ",b", ",", true, true, "b", ""},
      {"trailing blank outside quotes", "\"a b\" ", " ", true, true, "", "\"a b\""},
      {"none, trimmed", "\t\"a b\"\t", " ", true, true, "\"a b\"", ""},
      {"none, kept", "\t\"a b\"\t", " ", false, true, "\t\"a b\"\t", ""},
      {"empty", "", " ", true, false, "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    std::string tail = "stale";
    EXPECT_EQ(Kvb_SplitAtLastUnquoted(text, tail, row.separator, row.flag), row.result);
    EXPECT_EQ(tail, row.piece);
    EXPECT_EQ(text, row.rest);
  }
}

TEST(KvbUnquote, Cases) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {" \"ab\" ", "ab"},
      {"\"a\"b\"", "\"a\"b\""},
      {"\"\"", "\"\""},
      {"\"a", "\"a"},
      {" plain ", "plain"},
      {"", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Kvb_Unquote(row.text), row.expected);
  }
}

}  // namespace
