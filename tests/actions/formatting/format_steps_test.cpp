/*
 * Checks the single steps of text formatting as plain functions, without the dialog, from
 * splitting lines and replacing text to wrapping, numbering and changing case. The tables run
 * their rows through one function, with SCOPED_TRACE naming the failing row. Results are compared
 * exactly, so a missing or extra final CR LF fails a row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/formatting/case_change.h"
#include "actions/formatting/format_lines.h"
#include "actions/formatting/hard_wrap.h"
#include "actions/formatting/line_break_trim.h"
#include "actions/formatting/line_numbering.h"
#include "actions/formatting/line_sort.h"
#include "actions/formatting/line_stripping.h"

namespace formatting {
namespace {

TEST(FormatLinesTest, SplitAndJoinFollowTheLineRules) {
  EXPECT_EQ(SplitFormatLines(""), std::vector<std::string>{});
  EXPECT_EQ(SplitFormatLines("a\r\n"), std::vector<std::string>{"a"});
  EXPECT_EQ(SplitFormatLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  // A lone LF does not end a line here, so text with such breaks must go through
  // NormalizeLineBreaks first to be split at them.
  EXPECT_EQ(SplitFormatLines("a\nb"), std::vector<std::string>{"a\nb"});
  // Empty lines before the first filled one are lost in joining; the empty line between a and b
  // stays.
  EXPECT_EQ(JoinFormatLines({"", "", "a", "", "b"}), "a\r\n\r\nb");
}

TEST(FormatLinesTest, NormalizeLineBreaksKeepsEveryCharacter) {
  // LF CR is two breaks, since just a CR directly followed by LF counts as a pair.
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } rows[] = {
      {"single character", "x", "x"},
      {"lone LF then last", "a\nb", "a\r\nb"},
      {"lone CR", "a\rb", "a\r\nb"},
      {"pair stays", "a\r\nb", "a\r\nb"},
      {"LF CR", "\n\r", "\r\n\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NormalizeLineBreaks(row.in), row.out);
  }
}

TEST(FormatLinesTest, ReplaceInTextIsOnePassAndHonoursCase) {
  std::string text = "aaa";
  // Replaced text is not searched again: three a's give six, where a rescan would keep finding the
  // new ones.
  ReplaceInText(text, "a", "aa", false, false);
  EXPECT_EQ(text, "aaaaaa");
  text = "Abc aBC";
  ReplaceInText(text, "abc", "x", false, true);
  EXPECT_EQ(text, "x x");
  text = "Abc abc";
  ReplaceInText(text, "abc", "x", false, false);
  EXPECT_EQ(text, "Abc x");
  text = "abab";
  ReplaceInText(text, "ab", "-", true, false);
  EXPECT_EQ(text, "-ab");
  // Escapes are case-sensitive: \n becomes CR LF and \t a tab, while \N stays as typed.
  EXPECT_EQ(UnescapeText("a\\nb\\tc\\N"), "a\r\nb\tc\\N");
}


// A stripping with the one setting a row names (designated initializers of a struct with
// defaults warn under GCC's -Wextra).
LineStripping Strip(void (*set)(LineStripping&)) {
  LineStripping stripping;
  set(stripping);
  return stripping;
}

TEST(LineStrippingTest, StepsInOrder) {
  // The marker itself is kept, and its first occurrence decides: c in abcdc leaves cdc, b in abcb
  // leaves ab. Listed items are taken off repeatedly in whatever order they occur, so <<>[x
  // shrinks to x. White space includes the control character 0x01.
  const struct {
    const char* name;
    LineStripping strip;
    std::string in;
    std::string out;
  } rows[] = {
      {"trim left", Strip([](LineStripping& s) { s.trim_left = 2; }), "abcd", "cd"},
      {"trim left exact length empties", Strip([](LineStripping& s) { s.trim_left = 4; }), "abcd", ""},
      {"trim right", Strip([](LineStripping& s) { s.trim_right = 1; }), "abcd", "abc"},
      {"keep from marker", Strip([](LineStripping& s) { s.keep_from = "c"; }), "abcdc", "cdc"},
      {"no marker leaves the line", Strip([](LineStripping& s) { s.keep_from = "z"; }), "abc", "abc"},
      {"keep through marker", Strip([](LineStripping& s) { s.keep_through = "b"; }), "abcb", "ab"},
      {"leading items repeat", Strip([](LineStripping& s) { s.leading_items = ParseStripItems("<,>,],["); }), "<<>[x", "x"},
      {"trailing comma item", Strip([](LineStripping& s) { s.trailing_items = ParseStripItems(",,;"); }), "x;,;", "x"},
      {"white space", Strip([](LineStripping& s) { s.trim_whitespace = true; }), " \t x \x01", "x"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(StripLine(row.in, row.strip), row.out);
  }
  // A comma where an item should begin is an item itself, and the comma at the end adds no empty
  // item.
  EXPECT_EQ(ParseStripItems(",a,"), (std::vector<std::string>{",", "a"}));
}

TEST(LineBreakTrimTest, ParagraphRules) {
  // The first flag cuts blank lines: three breaks become two, or a single one when the second flag
  // joins the lines of a paragraph. The third flag joins paragraphs too, and the fourth leaves out
  // the blank at a join.
  const struct {
    const char* name;
    LineBreakTrim trim;
    std::string in;
    std::string out;
  } rows[] = {
      {"extra blank lines go", {true, false, false, false}, "a\r\n\r\n\r\nb", "a\r\n\r\nb"},
      {"join paragraph lines", {true, true, false, false}, "a\r\nb\r\n\r\nc\r\nd", "a b\r\nc d"},
      {"keep one blank line", {false, true, false, false}, "a\r\nb\r\n\r\nc", "a b\r\n\r\nc"},
      {"even between paragraphs", {true, true, true, false}, "a\r\n\r\nb", "a b"},
      {"no spaces", {true, true, false, true}, "a\r\nb", "ab"},
      {"high byte still gets a blank", {true, true, false, false}, "caf\xE9\r\nb", "caf\xE9 b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TrimLinebreaks(row.in, row.trim), row.out);
  }
}

TEST(LineSortTest, OrdersAndPrunes) {
  // The settings are order, ignoring case and removing duplicates. Ordinal order puts B (66)
  // before a (97). Ignoring case also pairs the bytes 0xC9 and 0xE9, although ChangeCase leaves
  // 0xE9 alone in upper case.
  const struct {
    const char* name;
    LineSort sort;
    std::string in;
    std::string out;
  } rows[] = {
      {"no sort adds the final break", {}, "b\r\na", "b\r\na\r\n"},
      {"ascending ordinal", {LineOrder::kAscending}, "b\r\nB\r\na", "B\r\na\r\nb\r\n"},
      {"ascending without case", {LineOrder::kAscending, true}, "b\r\nC\r\na", "a\r\nb\r\nC\r\n"},
      {"descending", {LineOrder::kDescending}, "a\r\nc\r\nb", "c\r\nb\r\na\r\n"},
      {"reverse", {LineOrder::kReverse}, "1\r\n2\r\n3", "3\r\n2\r\n1\r\n"},
      {"sorted dedupe", {LineOrder::kAscending, false, true}, "b\r\na\r\nb\r\na", "a\r\nb\r\n"},
      {"unsorted dedupe keeps first", {LineOrder::kNone, false, true}, "b\r\na\r\nb\r\nc\r\na", "b\r\na\r\nc\r\n"},
      {"dedupe without case", {LineOrder::kNone, true, true}, "Ab\r\naB\r\n\xC9\r\n\xE9", "Ab\r\n\xC9\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SortAndPruneLines(row.in, row.sort), row.out);
  }
}

TEST(LineSortTest, RandomizeSwapsEachPositionFromTheLast) {
  std::vector<std::pair<int, int>> calls;
  const RandomInRange always_first = [&calls](std::int32_t low, std::int32_t high) {
    calls.emplace_back(low, high);
    return low;
  };
  // Swaps (2,0), (1,0), (0,0): a b c -> c b a -> b c a.
  EXPECT_EQ(SortAndPruneLines("a\r\nb\r\nc", {LineOrder::kRandom}, always_first), "b\r\nc\r\na\r\n");
  // One draw per line, each over the full inclusive range 0 to 2 and not over the part still
  // unswapped.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 2}, {0, 2}, {0, 2}}));
}

TEST(HardWrapTest, WrapsLongLines) {
  // At width 10 the break takes the place of the blank after bbbb. The tab fills four columns, so
  // at width 6 there is room for ab before the cut. Width 0 still puts one character on a line, so
  // wrapping ends.
  const struct {
    const char* name;
    HardWrap wrap;
    std::string in;
    std::string out;
  } rows[] = {
      {"short line stays", {10}, "short", "short"},
      {"word bounds", {10}, "aaaa bbbb cccc dddd", "aaaa bbbb\r\ncccc dddd"},
      {"hard cut", {4, false, false, false}, "abcdefghij", "abcd\r\nefgh\r\nij"},
      {"indent the rest", {10, false, true}, "aaaa bbbb cccc", "aaaa bbbb\r\n cccc"},
      {"line breaks reset the column", {5}, "abc\r\nabc", "abc\r\nabc"},
      {"tab to next stop", {6, false, false, false}, "\tabcdef", "    ab\r\ncdef"},
      {"width 0 does not hang", {0}, "abc", "a\r\nb\r\nc"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HardWrapText(row.in, row.wrap), row.out);
  }
}

TEST(LineNumberingTest, MacrosWithTwelveLines) {
  // The index counts from 0 and the number shown from 1. Padding follows the width of the line
  // count, so with 12 lines index 8 gives 9 with one blank before or after it.
  const struct {
    const char* macro;
    int index;
    std::string out;
  } rows[] = {
      {"%d%", 0, "1"},   {"%0d%", 0, "01"},  {"%0d%", 11, "12"}, {"%sd%", 8, " 9"},
      {"%-d%", 8, "9 "}, {"%sd%", 9, "10"},  {"%c%", 0, "a"},    {"%C%", 1, "B"},
      {"%c%", 159, ""},  {"[%d%/%c%]", 2, "[3/c]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.macro) + " " + std::to_string(row.index));
    EXPECT_EQ(ExpandLineNumberMacros(row.macro, 12, row.index), row.out);
  }
}

TEST(LineNumberingTest, EmptyLinesStayUnlessAsked) {
  const LineAdditions letters{"%c%) ", "", false};
  // The letter follows the last argument, 1, and not the 2 before it: b, not c.
  EXPECT_EQ(AddToLine("x", letters, 4, 3, 2, 1), "b) x");
  EXPECT_EQ(AddToLine("", letters, 4, 3, 1, 1), "");
  const LineAdditions all{"%d%\\t", ";", true};
  EXPECT_EQ(AddToLine("", all, 4, 3, 1, 1), "2\t;");
}

TEST(CaseChangeTest, Modes) {
  // Sentence case lowers ONE to One but keeps a lone I; the flag decides whether a line break
  // starts a sentence. Title case raises a letter after a digit, as in 3Rd, but not after an
  // apostrophe or hyphen.
  const struct {
    const char* name;
    CaseMode mode;
    bool newlines;
    std::string in;
    std::string out;
  } rows[] = {
      {"upper", CaseMode::kUpper, true, "abc \xE9z", "ABC \xE9Z"},
      {"lower", CaseMode::kLower, true, "ABC", "abc"},
      {"invert", CaseMode::kInvert, true, "aBc", "AbC"},
      {"sentence", CaseMode::kSentence, true, "hello. i think I know. taxi ride", "Hello. I think I know. Taxi ride"},
      {"sentence newline", CaseMode::kSentence, true, "ONE\r\ntwo", "One\r\nTwo"},
      {"sentence no newline", CaseMode::kSentence, false, "ONE\r\ntwo", "One\r\ntwo"},
      {"title", CaseMode::kTitle, true, "3rd o'neil-smith", "3Rd O'neil-smith"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ChangeCase(row.in, row.mode, row.newlines), row.out);
  }
}

}  // namespace
}  // namespace formatting
