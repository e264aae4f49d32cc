/*
 * Tests the functions that cut one piece off a text and leave the remainder in the same string.
 * The first-match forms hand back the head and the last-match forms the tail; both trim blanks and
 * ignore separators inside quotes. They return false only for an empty text, which lets a caller
 * repeat the call until the text is used up.
 */
#include "util/kv_split.h"

#include <gtest/gtest.h>

#include <string>

namespace kv_split_test {

// One row for any of the split functions; the row's separator is left empty where the function has
// fixed delimiters.
struct SplitCase {
  const char* name;
  std::string text;
  std::string separator;  // one character for the character splits
  bool result;
  std::string piece;  // head or tail
  std::string rest;   // what text keeps
};

// Repeated calls on "a = b = c" give "a", "b" and "c", and the next call returns false. Without a
// separator the whole trimmed text is the head and the result is still true. An unclosed quote
// hides everything after it, and a quote can't serve as separator.
TEST(KvSplitAtChar, Cases) {
  const SplitCase cases[] = {
      {"first separator", "a = b = c", "=", true, "a", "b = c"},
      {"quoted separator does not split", "\"x=y\" = z", "=", true, "\"x=y\"", "z"},
      {"begins with separator", "=  rest ", "=", true, "", "rest"},
      {"separator is last", "  head =", "=", true, "head", ""},
      {"no separator", "  whole text\t\r\n", "=", true, "whole text", ""},
      {"unclosed quote hides the rest", "\"a=b", "=", true, "\"a=b", ""},
      {"quote as separator never splits", "a\"b", "\"", true, "a\"b", ""},
      {"blanks only", " \t ", "=", true, "", ""},
      {"empty", "", "=", false, "", ""},
      {"pipe list", "one|\"t|wo\"|three", "|", true, "one", "\"t|wo\"|three"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    std::string head = "stale";
    EXPECT_EQ(KV_SplitAtChar(text, head, row.separator[0]), row.result);
    EXPECT_EQ(head, row.piece);
    EXPECT_EQ(text, row.rest);
  }
}

// Here the piece cut off is the tail. Without a separator the whole text moves to the tail and the
// text becomes empty, so a bare file name ends up as the name and not as the folder.
TEST(KvSplitAtLastChar, Cases) {
  const SplitCase cases[] = {
      {"path with slash", "/home/u/file.txt", "/", true, "file.txt", "/home/u"},
      {"path with backslash", "C:\\dir\\file.txt", "\\", true, "file.txt", "C:\\dir"},
      {"quoted separator skipped", "a.b \"c.d\"", ".", true, "b \"c.d\"", "a"},
      {"separator is last", "dir/", "/", true, "", "dir"},
      {"separator is first", "/name", "/", true, "name", ""},
      {"no separator", " name ", "/", true, "name", ""},
      {"empty", "", "/", false, "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    std::string tail = "stale";
    EXPECT_EQ(KV_SplitAtLastChar(text, tail, row.separator[0]), row.result);
    EXPECT_EQ(tail, row.piece);
    EXPECT_EQ(text, row.rest);
  }
}

// The whole separator must match: in "a||b|||c" the two bars are skipped and stay in the head. An
// empty separator matches nowhere, so the call takes the entire text and a loop over it still
// ends.
TEST(KvSplitAtString, Cases) {
  const SplitCase cases[] = {
      {"three-character separator", "a|||b|||c", "|||", true, "a", "b|||c"},
      {"partial match skipped", "a||b|||c", "|||", true, "a||b", "c"},
      {"quoted separator skipped", "\"x|||y\"|||z", "|||", true, "\"x|||y\"", "z"},
      {"separator at the very end", "head :: ", "::", true, "head", ""},
      {"separator longer than text", "ab", "abc", true, "ab", ""},
      {"empty separator never matches", "ab", "", true, "ab", ""},
      {"empty", "", "::", false, "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    std::string head = "stale";
    EXPECT_EQ(KV_SplitAtString(text, head, row.separator), row.result);
    EXPECT_EQ(head, row.piece);
    EXPECT_EQ(text, row.rest);
  }
}

// Whichever delimiter comes last wins: "a\b/c\d" splits at the second backslash, and the
// delimiters left in the folder are not converted.
TEST(SplitAtLastDelimiter, AcceptsBothSeparatorForms) {
  const SplitCase cases[] = {
      {"slash", "/a/b/c.txt", "", true, "c.txt", "/a/b"},
      {"backslash", "C:\\a\\b\\c.txt", "", true, "c.txt", "C:\\a\\b"},
      {"mixed, last wins", "a\\b/c\\d", "", true, "d", "a\\b/c"},
      {"quoted", "\"a/b\"", "", true, "\"a/b\"", ""},
      {"empty", "", "", false, "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    std::string tail;
    EXPECT_EQ(util::SplitAtLastDelimiter(text, tail), row.result);
    EXPECT_EQ(tail, row.piece);
    EXPECT_EQ(text, row.rest);
  }
}

}  // namespace kv_split_test
