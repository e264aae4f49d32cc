/*
 * Checks the string helpers behind SQL functions: trimming, taking characters from either end,
 * repeating, searching, replacing and cleaning up quotes. Several of them write into a byte buffer
 * whose size is fixed by the caller and which needs room for the closing zero byte; Text reads
 * such a buffer back through ValueText. StrReplacedLength tells the caller how large a buffer
 * StrReplaceAll needs, and a destination that is too small raises std::out_of_range.
 */
#include "dbengine/core/values/sql_string_functions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/values/value_text.h"

namespace dbe {
namespace sql_string_functions_test {

// The filler 0xEE instead of zeros makes a missing terminator visible, because the text read back
// would run on into it. The size must be at least one more than the length of the text.
std::vector<std::uint8_t> Buffer(const std::string& text, std::size_t size) {
  std::vector<std::uint8_t> buffer(size, 0xEE);
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  return buffer;
}

std::string Text(const std::vector<std::uint8_t>& buffer) { return std::string(ValueText(buffer)); }

TEST(SqlStringFunctions, TrimChars) {
  struct Case {
    const char* text;
    char c;
    const char* expected;
  };
  const Case cases[] = {
      {"xxabcxx", 'x', "abc"}, {"abc", 'x', "abc"},   {"xxx", 'x', ""},
      {"", 'x', ""},           {"  a b ", ' ', "a b"}, {"xax", 'a', "xax"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto buffer = Buffer(c.text, 16);
    TrimChars(buffer, c.c);
    EXPECT_EQ(Text(buffer), c.expected);
  }
}

TEST(SqlStringFunctions, TrimCharsStaysInsideAnUnterminatedBuffer) {
  // There is no zero byte in these four bytes, so the end of the text has to come from the size of
  // the buffer.
  std::vector<std::uint8_t> buffer = {'-', 'a', '-', '-'};
  TrimChars(buffer, '-');
  EXPECT_EQ(Text(buffer), "a");
}

TEST(SqlStringFunctions, LeftRightRepeat) {
  std::vector<std::uint8_t> dest(16);
  StrLeftChars("abcdef", 2, dest);
  EXPECT_EQ(Text(dest), "ab");
  StrLeftChars("abc", 10, dest);
  EXPECT_EQ(Text(dest), "abc");
  // A negative count gives an empty text and no error.
  StrLeftChars("abc", -1, dest);
  EXPECT_EQ(Text(dest), "");
  StrRightChars("abcdef", 2, dest);
  EXPECT_EQ(Text(dest), "ef");
  StrRightChars("abc", 10, dest);
  EXPECT_EQ(Text(dest), "abc");
  StrRepeat("ab", 3, dest);
  EXPECT_EQ(Text(dest), "ababab");
  // A count of 0 still writes the text once, unlike ReplicateStr below, which returns an empty
  // string for it.
  StrRepeat("ab", 0, dest);
  EXPECT_EQ(Text(dest), "ab");
  EXPECT_EQ(ReplicateStr("ab", 3), "ababab");
  EXPECT_EQ(ReplicateStr("ab", 0), "");
  EXPECT_EQ(ReplicateStr("ab", -2), "");
}

TEST(SqlStringFunctions, DestinationTooSmallWritesNothing) {
  std::vector<std::uint8_t> dest(4, 0xEE);
  // Four characters and the terminator need five bytes, one more than there are. The two calls
  // below also come to 4 + 1.
  EXPECT_THROW(StrLeftChars("abcdef", 4, dest), std::out_of_range);
  EXPECT_THROW(StrRepeat("ab", 2, dest), std::out_of_range);
  EXPECT_THROW(StrReplaceAll("a", "xx", "aa", dest), std::out_of_range);
  // The filler is intact, so the size is checked before the first byte is written.
  EXPECT_EQ(dest, std::vector<std::uint8_t>(4, 0xEE));
  StrLeftChars("abcdef", 3, dest);
  EXPECT_EQ(Text(dest), "abc");
}

TEST(SqlStringFunctions, SearchAndCount) {
  struct Case {
    const char* sub;
    const char* s;
    // Positions count from 1, which leaves 0 to mean not found. An empty search text is never
    // found. In "aaaa" the search goes on after each match, so "aa" is counted at 1 and 3.
    std::int32_t position, occurrences;
  };
  const Case cases[] = {
      {"b", "abcb", 2, 2},
      {"aa", "aaaa", 1, 2},  // non-overlapping: not 3
      {"aa", "aaa", 1, 1},
      {"x", "abc", 0, 0},
      {"", "abc", 0, 0},
      {"abc", "ab", 0, 0},
      {"B", "abc", 0, 0},  // case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sub) + " in " + c.s);
    EXPECT_EQ(StrPosition(c.sub, c.s), c.position);
    EXPECT_EQ(StrOccurrences(c.sub, c.s), c.occurrences);
  }
}

TEST(SqlStringFunctions, ReplaceAll) {
  struct Case {
    const char* find;
    const char* replace;
    const char* s;
    const char* expected;
  };
  const Case cases[] = {
      {"a", "xyz", "banana", "bxyznxyznxyz"},
      {"an", "", "banana", "ba"},
      {"aa", "b", "aaaaa", "bba"},     // left to right, non-overlapping
      {"a", "aa", "aba", "aabaa"},     // the replacement is not searched again
      {"na", "na", "banana", "banana"},
      {"", "x", "abc", "abc"},
      {"q", "x", "abc", "abc"},
      {"abc", "", "abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.find) + " -> " + c.replace + " in " + c.s);
    // The length leaves out the terminator. Replacing "a" by "xyz" in "banana" gives 6 + 3 * (3 -
    // 1) = 12.
    const std::int64_t length = StrReplacedLength(c.find, c.replace, c.s);
    EXPECT_EQ(length, static_cast<std::int64_t>(std::strlen(c.expected)));
    // Exactly the documented size is enough.
    std::vector<std::uint8_t> dest(static_cast<std::size_t>(length) + 1);
    StrReplaceAll(c.find, c.replace, c.s, dest);
    EXPECT_EQ(Text(dest), c.expected);
  }
}

TEST(SqlStringFunctions, LineBreaksAndDoubledQuotes) {
  // Carriage returns and line feeds are removed one by one, with no space put in their place.
  EXPECT_EQ(RemoveLineBreaks("a\r\nb\nc\rd"), "abcd");
  struct Case {
    // A space stands for both kinds of quote. A pair shrinks to one quote and the scan goes on
    // behind it, so "'''" becomes "''": one from the pair and the one left over.
    char quote;
    const char* s;
    const char* expected;
  };
  const Case cases[] = {
      {'\'', "it''s \"\"x\"\"", "it's \"\"x\"\""},
      {'"', "it''s \"\"x\"\"", "it''s \"x\""},
      {' ', "it''s \"\"x\"\"", "it's \"x\""},
      {'\'', "''''", "''"},
      {'\'', "'''", "''"},
      {'\'', "'", "'"},
      {' ', "'\"", "'\""},  // different quotes are no pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.quote) + " " + c.s);
    EXPECT_EQ(RemoveDoubledQuotes(c.quote, c.s), c.expected);
  }
}

}  // namespace sql_string_functions_test
}  // namespace dbe
