/*
 * Checks case mapping, comparison and language identifiers for text in a single-byte code page.
 * Locale 0 stands for plain byte order, and its results are compared with tables built here, byte
 * by byte and pair by pair. Other locales go by the system's collation, so those cases need a
 * system that has them installed. The comparisons are expected to give exactly -1, 0 or 1, not
 * just a sign.
 */
#include "dbengine/core/base/locale_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace dbe {
namespace {

// Windows-1252's upper-case letter of every lower-case one, written out independently of the
// code page's tables: ASCII, the Latin-1 block (but the division sign), š œ ž ÿ.
std::array<unsigned char, 256> ExpectedUpper() {
  std::array<unsigned char, 256> upper{};
  for (int c = 0; c < 256; ++c) upper[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) upper[c] = static_cast<unsigned char>(c - 32);
  for (int c = 0xE0; c <= 0xFE; ++c) {
    // Without the exception 0xF7 would become 0xD7, turning the division sign into the
    // multiplication sign.
    if (c != 0xF7) upper[c] = static_cast<unsigned char>(c - 32);
  }
  upper[0x9A] = 0x8A;
  upper[0x9C] = 0x8C;
  upper[0x9E] = 0x8E;
  // The capital of 0xFF lies outside the Latin-1 block, at 0x9F, so the distance of 32 does not
  // hold for it.
  upper[0xFF] = 0x9F;
  return upper;
}

std::array<unsigned char, 256> ExpectedLower() {
  std::array<unsigned char, 256> lower{};
  for (int c = 0; c < 256; ++c) lower[c] = static_cast<unsigned char>(c);
  const auto upper = ExpectedUpper();
  for (int c = 0; c < 256; ++c) {
    // Turns the upper-case table round, taking only the bytes it changes: upper['a'] is 'A', so
    // lower['A'] becomes 'a'. Bytes that map to themselves keep the identity set above.
    if (upper[c] != c) lower[upper[c]] = static_cast<unsigned char>(c);
  }
  return lower;
}

std::string Byte(int c) { return std::string(1, static_cast<char>(c)); }

TEST(LocaleText, CaseMappingOfEveryByte) {
  const auto upper = ExpectedUpper();
  const auto lower = ExpectedLower();
  // Byte 0, which ends a C string, is left out.
  for (int c = 1; c < 256; ++c) {
    SCOPED_TRACE(c);
    std::string text = Byte(c);
    UpperCaseLocale(0, text);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), upper[c]);
    text = Byte(c);
    LowerCaseLocale(0, text);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), lower[c]);
  }
  // The sharp s and the micro sign have no upper-case form in the code page.
  EXPECT_EQ(upper[0xDF], 0xDF);
  EXPECT_EQ(upper[0xB5], 0xB5);
}

TEST(LocaleText, NullTerminatedMappingStopsAtTheTerminator) {
  char text[] = "ab\0cd";
  UpperCaseLocale(0, text);
  // The explicit length of 5 carries the comparison past the embedded terminator, to show that
  // "cd" was left alone.
  EXPECT_EQ(std::string(text, 5), std::string("AB\0cd", 5));
  char accented[] = "\xC9T\xC9";
  LowerCaseLocale(0, accented);
  EXPECT_STREQ(accented, "\xE9t\xE9");
}

TEST(LocaleText, ByteOrderOverEveryPairOfBytes) {
  const auto upper = ExpectedUpper();
  for (int a = 1; a < 256; ++a) {
    for (int b = 1; b < 256; ++b) {
      const int expected = (a > b) - (a < b);
      // Folding goes to upper case, which matters for the characters between the two alphabets:
      // '_' (0x5F) sorts above 'a' folded to 0x41, but would sort below an unfolded 0x61.
      const int expected_folded = (upper[a] > upper[b]) - (upper[a] < upper[b]);
      // ASSERT ends the test at the first wrong pair; with 255 * 255 = 65025 pairs, EXPECT could
      // flood the output.
      ASSERT_EQ(CompareLocaleText(0, Byte(a), Byte(b), false, 0), expected) << a << " " << b;
      ASSERT_EQ(CompareLocaleChar(0, static_cast<char>(a), static_cast<char>(b)), expected);
      ASSERT_EQ(CompareLocaleText(0, Byte(a), Byte(b), true, 0), expected_folded) << a << " " << b;
    }
  }
}

TEST(LocaleText, CompareLocaleTextCases) {
  struct Case {
    const char* name;
    std::string s1, s2;
    bool ignore_case;
    int n;
    int expected;
  };
  const Case cases[] = {
      {"equal", "Clip", "Clip", false, 0, 0},
      {"case differs", "Clip", "clip", false, 0, -1},
      {"case ignored", "Clip", "cLIP", true, 0, 0},
      {"accents ignored by case only", "\xC9t\xE9", "\xE9T\xC9", true, 0, 0},
      {"prefix sorts first", "Cli", "Clip", false, 0, -1},
      {"longer sorts last", "Clips", "Clip", false, 0, 1},
      {"high bytes above ASCII", "\xE9", "z", false, 0, 1},
      {"first two equal", "abX", "abY", false, 2, 0},
      {"n counts the terminator", "ab", "abc", false, 3, -1},
      {"n past both ends", "ab", "ab", false, 10, 0},
      {"empty texts", "", "", false, 0, 0},
      {"empty first", "", "a", false, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An n of 0 compares the whole texts, and any other n at most that many characters. With n =
    // 3, "ab" against "abc" sets the end of the first text against 'c' and gives -1, while "abX"
    // and "abY" are equal over n = 2.
    EXPECT_EQ(CompareLocaleText(0, c.s1, c.s2, c.ignore_case, c.n), c.expected);
  }
}

TEST(LocaleText, SystemLocalesCollate) {
  // Locale 0 is not an installed locale although the comparisons accept it. The last identifier
  // differs from German, 0x0407, only in its upper half, which selects the sort order, and that is
  // enough to make it unknown to the system.
  EXPECT_FALSE(IsInstalledLocale(0));
  EXPECT_TRUE(IsInstalledLocale(0x0409));
  EXPECT_FALSE(IsInstalledLocale(0x00020407));
  struct Case {
    const char* name;
    std::uint32_t locale;
    const char* s1;
    const char* s2;
    bool ignore_case;
    std::int32_t n;
    int expected;
  } cases[] = {
      {"letters before case", 0x0407, "a", "B", false, 0, -1},
      {"umlaut beside its letter", 0x0407, "\xC4", "B", false, 0, -1},
      {"Swedish umlaut after z", 0x041D, "\xC4", "z", false, 0, 1},
      {"phone book reads ae", 0x00010407, "\xE4", "ad", false, 0, 1},
      {"dictionary reads a", 0x0407, "\xE4", "ad", false, 0, -1},
      {"lower case before upper", 0x0407, "a", "A", false, 0, -1},
      {"accents ignored", 0x0407, "caf\xE9", "cafe", false, 0, 0},
      {"accents ignored, case kept", 0x0407, "caf\xE9", "Cafe", false, 0, -1},
      {"umlaut equals its letter", 0x0407, "\xC4", "A", false, 0, 0},
      {"accents and case ignored", 0x0407, "CAF\xC9", "cafe", true, 0, 0},
      {"accents ignored in the phone book", 0x00010407, "\xE9t\xE9", "ete", false, 0, 0},
      {"accents ignored in Swedish", 0x041D, "caf\xE9", "cafe", false, 0, 0},
      {"accents ignored over n", 0x0407, "\xE9tex", "etey", false, 3, 0},
      {"ignoring case", 0x0407, "\xE4x", "\xC4X", true, 0, 0},
      {"n cuts both", 0x0407, "abc", "abd", false, 2, 0},
      {"a locale the system lacks is byte order", 0x00020407, "a", "B", false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CompareLocaleText(c.locale, c.s1, c.s2, c.ignore_case, c.n), c.expected);
    // Swapping the texts must negate the result, and equal texts must stay at 0; a sort relies on
    // this symmetry.
    EXPECT_EQ(CompareLocaleText(c.locale, c.s2, c.s1, c.ignore_case, c.n), -c.expected);
  }
  // The same pair falls both ways: German collation puts the umlaut beside 'a' and so before 'b',
  // while byte order compares 0xC4 with 0x62.
  EXPECT_EQ(CompareLocaleChar(0x0407, '\xC4', 'b'), -1);
  EXPECT_EQ(CompareLocaleChar(0, '\xC4', 'b'), 1);
}

TEST(LocaleText, CharactersAndStepping) {
  const char* text = "ab";
  EXPECT_EQ(CompareLocaleCharsMB(0, text, text + 1), -1);
  // NextChar moves the caller's own pointer, here by one byte.
  NextChar(true, text);
  EXPECT_EQ(*text, 'b');
}

TEST(LocaleText, CompareIgnoreCaseFoldsAsciiOnly) {
  EXPECT_EQ(CompareIgnoreCase("Clips.DAT", "clips.dat"), 0);
  EXPECT_EQ(CompareIgnoreCase("a", "B"), -1);
  EXPECT_EQ(CompareIgnoreCase("b", "A"), 1);
  EXPECT_EQ(CompareIgnoreCase("ab", "a"), 1);
  // The two bytes are the same accented letter in either case, but they lie outside ASCII and so
  // stay different.
  EXPECT_NE(CompareIgnoreCase("\xC9", "\xE9"), 0);
}

TEST(LocaleText, LanguageIds) {
  // The sublanguage sits above the ten bits of the primary language: 1 * 0x400 + 7 = 0x0407. The
  // sort order goes above the low 16 bits of the locale, giving 0x00010407 on the next line.
  EXPECT_EQ(MakeLangID(7, 1), 0x0407);
  EXPECT_EQ(MakeLCID(0x0407, 1), 0x00010407u);
  EXPECT_EQ(PrimaryLangID(0x0407), 7);
  EXPECT_EQ(SubLangID(0x0407), 1);
}

}  // namespace
}  // namespace dbe
