#include "util/kv_word_wrap.h"

#include <gtest/gtest.h>

#include <string>

#include "util/kv_justify.h"

namespace {

struct WrapCase {
  const char* name;
  std::string text;
  int width;
  bool justify;
  bool continuation_blank;
  bool word_wrap;
  std::string line;
  std::string rest;
};

TEST(TakeWrappedLine, CutsTheNextLine) {
  const WrapCase cases[] = {
      {"fits whole", "aaa bbb", 10, false, false, true, "aaa bbb", ""},
      {"exactly the width", "aaaaaaaaaa", 10, false, false, true, "aaaaaaaaaa", ""},
      {"fits whole, not justified", "aa bb", 10, true, true, true, "aa bb", ""},
      {"no word wrap cuts hard", std::string(10, 'x') + std::string(15, 'y'), 10, true, false,
       false, std::string(10, 'x'), std::string(15, 'y')},
      {"breaks at the last blank", "aaa bbb ccc ddd", 10, false, false, true, "aaa bbb",
       "ccc ddd"},
      {"continuation blank", "aaa bbb ccc ddd", 10, false, true, true, "aaa bbb", " ccc ddd"},
      {"blanks after the break are skipped", "aaa bbb    ccc", 10, false, false, true, "aaa bbb",
       "ccc"},
      {"a tab at the break stays on the line", "aaa\tbbbbbbbbbb", 10, false, false, true,
       "aaa\t", "bbbbbbbbbb"},
      {"a line feed at the break stays on the line", "aaa\nbbbbbbbbbb", 10, false, false, true,
       "aaa\n", "bbbbbbbbbb"},
      {"no blank: hard cut", std::string(30, 'a'), 10, false, false, true, std::string(10, 'a'),
       std::string(20, 'a')},
      {"hyphen stays on the line", "abcd-efghijklmn", 10, false, false, true, "abcd-",
       "efghijklmn"},
      {"backslash stays on the line", "ab\\cdefghijkl", 10, false, false, true, "ab\\",
       "cdefghijkl"},
      {"the character at the width is not a break", "abcdefghij klm", 10, false, false, true,
       "abcdefghij", "klm"},
      {"empty rest gets no continuation blank", "aaa bbb cc   ", 11, false, true, true,
       "aaa bbb cc", ""},
      {"justified to width plus one", "aaa bbb ccc ddd", 10, true, false, true, "aaa     bbb",
       "ccc ddd"},
      {"width below 1 counts as 1", "abc", 0, false, false, false, "a", "bc"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string text = row.text;
    const std::string line =
        Kvb_TakeWrappedLine(text, row.width, row.justify, row.continuation_blank, row.word_wrap);
    EXPECT_EQ(line, row.line);
    EXPECT_EQ(text, row.rest);
  }
}

TEST(TakeWrappedLine, JustifiedLinesOfAWrappedTextAreAllWidthPlusOne) {
  std::string text = "The quick brown fox jumps over the lazy dog and runs far away.";
  constexpr int kWidth = 16;
  int full_lines = 0;
  while (text.size() > static_cast<std::size_t>(kWidth)) {
    const std::string line = Kvb_TakeWrappedLine(text, kWidth, true, false, true);
    SCOPED_TRACE(line);
    EXPECT_EQ(line.size(), static_cast<std::size_t>(kWidth + 1));
    EXPECT_NE(line.front(), ' ');
    EXPECT_NE(line.back(), ' ');
    ++full_lines;
  }
  EXPECT_GT(full_lines, 2);
}

struct JustifyCase {
  const char* name;
  std::string line;
  int extra;
  bool widened;
  std::string result;
};

TEST(JustifyLine, WidensTheGaps) {
  const JustifyCase cases[] = {
      {"rounds then spread", "aaa bbb ccc", 3, true, "aaa  bbb   ccc"},
      {"too many per gap", "aaa bbb ccc", 32, false, "aaa bbb ccc"},
      {"exactly the limit per gap", "aaa bbb", 15, true, "aaa" + std::string(16, ' ') + "bbb"},
      {"nothing to add", "aaa bbb", 0, false, "aaa bbb"},
      {"negative count", "aaa bbb", -2, false, "aaa bbb"},
      {"empty line", "", 3, false, ""},
      {"only blanks", "   ", 3, false, "   "},
      {"no gap", "abcdef", 3, false, "abcdef"},
      {"leading blanks are not a gap", "  aa bb", 2, true, "  aa   bb"},
      {"after punctuation first", "aa, bb cc", 1, true, "aa,  bb cc"},
      {"punctuation then the other gaps", "a. b c d", 2, true, "a.  b c  d"},
      {"even spread without punctuation", "a b c d", 2, true, "a  b  c d"},
      {"a wide gap grows by one", "a   b c", 2, true, "a    b  c"},
      {"trailing blanks are a gap", "ab ", 2, true, "ab   "},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::string line = row.line;
    EXPECT_EQ(Kvb_JustifyLine(line, row.extra, 15), row.widened);
    EXPECT_EQ(line, row.result);
  }
}

}  // namespace
