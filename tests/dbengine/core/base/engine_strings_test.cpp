/*
 * Pins down the engine's text helpers, mostly through literal inputs and results: cutting,
 * searching, splitting, trimming, character sets and SQL quoting, with a few bit and counter
 * helpers. Positions are 1-based and 0 means not found. Splitting and in-place trimming change
 * their argument, so those tests run as a sequence.
 */
#include "dbengine/core/base/engine_strings.h"

#include <gtest/gtest.h>

namespace dbe {
namespace {

TEST(EngineStrings, PartsOfText) {
  EXPECT_EQ(PadLeftStr("7", 3, '0'), "007");
  EXPECT_EQ(PadLeftStr("1234", 3, '0'), "1234");
  EXPECT_EQ(HeadStr("abcdef", 2), "ab");
  EXPECT_EQ(HeadStr("ab", 5), "ab");
  EXPECT_EQ(TailStr("abcdef", 2), "ef");
  EXPECT_EQ(TailStr("ab", 5), "ab");
  EXPECT_EQ(TailStr("ab", 0), "");
  EXPECT_EQ(CopyStr("abcdef", 2, 3), "bcd");
  EXPECT_EQ(CopyStr("abcdef", 5, 10), "ef");
  EXPECT_EQ(CopyStr("abcdef", 7, 1), "");
  // A start of 0 acts like 1 and still yields two characters.
  EXPECT_EQ(CopyStr("abcdef", 0, 2), "ab");
}

TEST(EngineStrings, PositionsAreOneBased) {
  EXPECT_EQ(PosStr("cd", "abcdcd"), 3);
  EXPECT_EQ(LastPosStr("cd", "abcdcd"), 5);
  EXPECT_EQ(PosStr("x", "abc"), 0);
  EXPECT_EQ(LastPosStr("x", "abc"), 0);
  EXPECT_EQ(LastPosStr("", "abc"), 0);
  // Matches may overlap: "aa" occurs in "aaa" at 1 and at 2.
  EXPECT_EQ(LastPosStr("aa", "aaa"), 2);
}

TEST(EngineStrings, SplitFirstTakesTheTextBeforeTheDelimiter) {
  std::string text = "one;two;three";
  std::string item;
  // Removes the item and its delimiter from text, so repeated calls walk through a list.
  SplitFirst(text, ";", item);
  EXPECT_EQ(item, "one");
  EXPECT_EQ(text, "two;three");
  text = "alone";
  SplitFirst(text, ";", item);
  EXPECT_EQ(item, "alone");
  EXPECT_EQ(text, "");
}

TEST(EngineStrings, SplitToStringsReplacesTheList) {
  std::vector<std::string> list = {"old"};
  // The empty item between two delimiters is kept, but a trailing delimiter adds none.
  SplitToStrings("a,,b,", ",", list);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "", "b"}));
  SplitToStrings("", ",", list);
  EXPECT_TRUE(list.empty());
}

TEST(EngineStrings, CharSetsRoundTrip) {
  // The literal is in two pieces because "\xE9a" would be read as one longer hex escape. The
  // repeated 'a' counts once, giving four members.
  const TCharSet set = StrToCharSet(
      "cab\xE9"
      "a");
  EXPECT_EQ(set.count(), 4u);
  EXPECT_EQ(CharSetToStr(set), "abc\xE9");
  TCharSet with_zero;
  with_zero.set(0);
  with_zero.set(255);
  // Character 0 is left out of the text, so only 255 remains.
  EXPECT_EQ(CharSetToStr(with_zero), "\xFF");
}

TEST(EngineStrings, TrimCharsInPlace) {
  char text[] = "xxabcxx";
  TrimTrailingChars(text, 'x');
  EXPECT_STREQ(text, "xxabc");
  TrimLeadingChars(text, 'x');
  EXPECT_STREQ(text, "abc");
  char all[] = "xxx";
  TrimLeadingChars(all, 'x');
  EXPECT_STREQ(all, "");
}

TEST(EngineStrings, TrimBlanksCutsControlsAndSpacesAtBothEnds) {
  EXPECT_EQ(TrimBlanks("\t Name \r\n"), "Name");
  EXPECT_EQ(TrimBlanks("two  words"), "two  words");
  EXPECT_EQ(TrimBlanks(" \x01 "), "");
  // 0xA0, the no-break space of code page 1252, is not cut.
  EXPECT_EQ(TrimBlanks("\xA0x\xA0"), "\xA0x\xA0");
}

TEST(EngineStrings, NamesStartWithALetterUnderscoreOrHighCharacter) {
  // Characters 0x80 to 0xFE may start a name, but 0xFF may not.
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {{"Field", true}, {"_x", true}, {"\x80x", true}, {"\xFEx", true},
               {"\xFFx", false}, {"1x", false}, {" x", false}, {"", false}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HasValidFirstCharacter(row.name), row.valid);
  }
}

TEST(EngineStrings, BitsOfA32BitSet) {
  std::uint32_t set = 0;
  SetBit(set, 0, true);
  SetBit(set, 31, true);
  EXPECT_EQ(set, 0x80000001u);
  EXPECT_TRUE(BitIsSet(set, 31));
  EXPECT_FALSE(BitIsSet(set, 30));
  SetBit(set, 0, false);
  EXPECT_EQ(set, 0x80000000u);
  // Bits past 31 are ignored when set and read as clear; shifting a 32-bit value that far would be
  // undefined in C++.
  SetBit(set, 32, true);
  EXPECT_EQ(set, 0x80000000u);
  EXPECT_FALSE(BitIsSet(set, 40));
}

TEST(EngineStrings, QuotedSqlLiterals) {
  EXPECT_EQ(QuotedSQLStr("it's"), "'it''s'");
  // A control character cannot stay inside the quotes, so the literal is closed, #13 is joined on,
  // and a new literal opens.
  EXPECT_EQ(QuotedSQLStr("a\rb"), "'a'+#13+'b'");
  EXPECT_EQ(QuotedSQLStr(""), "''");
  EXPECT_EQ(QuotedSQLStr("\xE9"), "'\xE9'");
}

TEST(EngineStrings, IncrementWrappedSkipsZero) {
  // The largest value is followed by 1, passing over zero and the negative range.
  EXPECT_EQ(IncrementWrapped(2147483647), 1);
  EXPECT_EQ(IncrementWrapped(41), 42);
}

}  // namespace
}  // namespace dbe
