/*
 * Pins down how text moves between Windows-1252 bytes, UTF-8 and UTF-16LE. The plain conversion to
 * the code page loses what it cannot hold and writes question marks. The lossless one writes byte
 * 0x81 and four base-36 digits in place of each such character or invalid byte, and decoding turns
 * that escape back into what it stood for. The later tests build on that form: changing case,
 * taking heads, counting characters and dropping escapes must treat the five bytes as one unit.
 */
#include "platform/os/code_page.h"

#include <gtest/gtest.h>

#include <random>

#include "support/random_outside_text.h"

namespace {

// The digits after this byte spell the code point in base 36: 00T0 is 29 * 36 = 1044, which is
// U+0414.
constexpr char kEscape = '\x81';

TEST(CodePage, EveryByteSurvivesTheRoundTripThroughUtf8) {
  std::string all_bytes;
  // Ascending order puts 0x82 after 0x81, which is no base-36 digit, so 0x81 is read here as a
  // lone byte and not as an escape.
  for (int byte = 1; byte < 256; ++byte) all_bytes += static_cast<char>(byte);
  EXPECT_EQ(os::Utf8ToCp1252(os::Cp1252ToUtf8(all_bytes)), all_bytes);
}

TEST(CodePage, ConvertsTheHighBlockAndLatin1) {
  struct Case {
    const char* name;
    std::string cp1252;
    std::string utf8;
  } cases[] = {
      {"euro", "\x80", "\xE2\x82\xAC"},
      {"undefined byte maps one to one", "\x81", "\xC2\x81"},
      {"left double quote", "\x93", "\xE2\x80\x9C"},
      {"e acute", "caf\xE9", "caf\xC3\xA9"},
      {"y diaeresis", "\xFF", "\xC3\xBF"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(os::Cp1252ToUtf8(row.cp1252), row.utf8);
    EXPECT_EQ(os::Utf8ToCp1252(row.utf8), row.cp1252);
  }
}

// The number of question marks is part of the contract: one for a whole well-formed character,
// however many bytes it has, but one for each byte of the overlong pair.
TEST(CodePage, UnmappableAndMalformedUtf8BecomeQuestionMarks) {
  EXPECT_EQ(os::Utf8ToCp1252("\xE4\xB8\xAD"), "?");        // CJK ideograph
  EXPECT_EQ(os::Utf8ToCp1252("a\xC3"), "a?");              // cut sequence
  EXPECT_EQ(os::Utf8ToCp1252("\xC0\xAF"), "??");           // overlong '/'
  EXPECT_EQ(os::Utf8ToCp1252("\xF0\x9F\x98\x80!"), "?!");  // outside the BMP
}

// Lower and upper case lie 0x20 apart in ASCII and Latin-1, but only 0x10 apart for 0x9A, 0x9C and
// 0x9E, and 0x60 apart for 0xFF and 0x9F, so a single offset cannot serve all pairs.
TEST(CodePage, CaseMappingCoversTheCodePagesLetters) {
  struct Case {
    unsigned char lower;
    unsigned char upper;
  } pairs[] = {{'a', 'A'}, {'z', 'Z'}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E},
               {0xFF, 0x9F}, {0xE0, 0xC0}, {0xFE, 0xDE}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(os::Cp1252ToUpper(pair.lower), pair.upper) << int(pair.lower);
    EXPECT_EQ(os::Cp1252ToLower(pair.upper), pair.lower) << int(pair.upper);
  }
  // The signs 0xF7 and 0xD7 are 0x20 apart just like a letter pair, yet must not be mapped. The
  // letters 0xDF, 0xB5 and 0x83 have no capital in this code page.
  for (unsigned char unchanged : {0xDF, 0xB5, 0xF7, 0xD7, 0x83, 0x31}) {
    EXPECT_EQ(os::Cp1252ToUpper(unchanged), unchanged) << int(unchanged);
    EXPECT_EQ(os::Cp1252ToLower(unchanged), unchanged) << int(unchanged);
  }
}

}  // namespace

namespace {

// An invalid byte is numbered above the last Unicode code point, as 0x110000 plus the byte: 0xFF
// gives 1114367, written NVUN. A real U+0081 followed by 00T0 would decode as a Cyrillic letter,
// so it is itself escaped as 003L, 3 * 36 + 21 = 129.
TEST(CodePageEscape, CarriesWhatTheCodePageLacks) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp1252;
  } cases[] = {
      {"Cyrillic letter", "\xD0\x94", std::string(1, kEscape) + "00T0"},
      {"CJK ideograph", "\xE4\xB8\xAD", std::string(1, kEscape) + "0FFX"},
      {"outside the BMP", "\xF0\x9F\x98\x80!", std::string(1, kEscape) + "2R5S!"},
      {"invalid byte", "a\xFF", std::string("a").append(1, kEscape).append("NVUN")},
      {"cut sequence", "\xC3", std::string(1, kEscape) + "NVSZ"},
      {"lone U+0081 stays one byte", "\xC2\x81x", "\x81x"},
      {"U+0081 before digits is escaped", "\xC2\x81" "00T0",
       std::string(1, kEscape) + "003L" + "00T0"},
      {"code page letters stay", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(os::Utf8ToCp1252Lossless(row.utf8), row.cp1252);
    EXPECT_EQ(os::Cp1252ToUtf8(row.cp1252), row.utf8);
  }
}

TEST(CodePageEscape, DigitsDecodeInEitherCaseAndNonEscapesStayText) {
  EXPECT_EQ(os::Cp1252ToUtf8(std::string(1, kEscape) + "00t0"), "\xD0\x94");
  // A value the encoder never writes (a letter the code page holds) is no escape.
  EXPECT_EQ(os::Cp1252ToUtf8(std::string(1, kEscape) + "001T"), "\xC2\x81" "001T");
  // Three digits are too few for an escape, and ZZZZ in the next check is 1679615, beyond the
  // highest value the encoder writes. Both stay text, with 0x81 read as U+0081.
  EXPECT_EQ(os::Cp1252ToUtf8(std::string(1, kEscape) + "00T"), "\xC2\x81" "00T");
  EXPECT_EQ(os::Cp1252ToUtf8(std::string(1, kEscape) + "ZZZZ"), "\xC2\x81" "ZZZZ");
}

TEST(CodePageEscape, RandomOutsideTextRoundTrips) {
  // The fixed seed gives the same texts on every run, so a reported case number can be reproduced.
  std::mt19937 random(20261213);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = testing_support::RandomOutsideText(random);
    const std::string carried = os::Utf8ToCp1252Lossless(text);
    ASSERT_EQ(os::Cp1252ToUtf8(carried), text) << "case " << i;
    // The carried form is stable: a second trip changes nothing.
    ASSERT_EQ(os::Utf8ToCp1252Lossless(os::Cp1252ToUtf8(carried)), carried) << "case " << i;
  }
}

TEST(CodePageEscape, CaseMappingLeavesEscapesIntact) {
  // Outside its escapes this text holds no letters, so any difference after the case change comes
  // from a damaged escape.
  const std::string text = "\xD0\x94\xE4\xB8\xAD\xFF\xF0\x9F\x98\x80\xC2\x81" "0";
  const std::string carried = os::Utf8ToCp1252Lossless(text);
  std::string upper = carried;
  std::string lower = carried;
  for (char& c : upper) c = static_cast<char>(os::Cp1252ToUpper(static_cast<unsigned char>(c)));
  for (char& c : lower) c = static_cast<char>(os::Cp1252ToLower(static_cast<unsigned char>(c)));
  EXPECT_EQ(os::Cp1252ToUtf8(upper), text);
  EXPECT_EQ(os::Cp1252ToUtf8(lower), text);
}

}  // namespace

namespace {

// Builds UTF-16LE bytes with the terminating zero unit.
std::string Utf16Le(std::u16string_view units) {
  std::string bytes;
  for (const char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes + std::string(2, '\0');
}

TEST(CodePageText, ClipboardTextRoundTripsThroughTheEscapedForm) {
  struct Case {
    const char* name;
    std::u16string utf16;  // as the clipboard's Unicode text holds it
    std::string utf8;      // what a person sees
    std::string cp1252;    // what the program's 8-bit text holds
  } cases[] = {
      {"Latin-1", u"caf\u00E9 \u20AC", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
      {"Greek", u"\u03A9mega", "\xCE\xA9mega", std::string(1, kEscape) + "00Q1mega"},
      {"Cyrillic", u"\u0414\u0430", "\xD0\x94\xD0\xB0",
       std::string(1, kEscape) + "00T0" + kEscape + "00TS"},
      {"CJK", u"\u4E2D\u6587", "\xE4\xB8\xAD\xE6\x96\x87",
       std::string(1, kEscape) + "0FFX" + kEscape + "0K1Z"},
      {"emoji (a surrogate pair)", u"\U0001F600!", "\xF0\x9F\x98\x80!",
       std::string(1, kEscape) + "2R5S!"},
      {"check mark", u"\u2713", "\xE2\x9C\x93", std::string(1, kEscape) + "07PV"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(os::Utf16LeToCp1252Lossless(Utf16Le(row.utf16)), row.cp1252);
    EXPECT_EQ(os::Utf8ToCp1252Lossless(row.utf8), row.cp1252);
    EXPECT_EQ(os::Cp1252ToUtf8(row.cp1252), row.utf8);
    // The converter returns no terminating zero unit, while the helper adds one, so it is appended
    // here before comparing.
    EXPECT_EQ(os::Cp1252ToUtf16Le(row.cp1252) + std::string(2, '\0'), Utf16Le(row.utf16));
  }
  // A carried byte that is no character has no UTF-16 form but the replacement character.
  EXPECT_EQ(os::Cp1252ToUtf16Le(os::Utf8ToCp1252Lossless("a\xFF")), Utf16Le(u"a\uFFFD").substr(0, 4));
  // An invalid byte of UTF-8 comes back as itself; a lone surrogate is no character.
  EXPECT_EQ(os::Cp1252ToUtf8(os::Utf8ToCp1252Lossless("a\xFF" "b")), "a\xFF" "b");
  EXPECT_EQ(os::Utf16LeToCp1252Lossless(Utf16Le(u"a\xD800" "b")), "a?b");
  // Reading stops at the zero unit; an odd last byte is dropped.
  EXPECT_EQ(os::Utf16LeToCp1252Lossless(std::string("a\0\0\0b\0", 6)), "a");
  EXPECT_EQ(os::Utf16LeToCp1252Lossless(std::string("a\0b", 3)), "a");
}

TEST(CodePageText, HeadsLengthsAndThePlainFormKeepEscapesWhole) {
  // Seven bytes but three characters: x, one five-byte escape, y. Two characters therefore take
  // six bytes.
  const std::string text = "x" + std::string(1, kEscape) + "0FFX" + "y";  // "x中y"
  EXPECT_EQ(os::Cp1252Length(text), 3u);
  EXPECT_EQ(os::Cp1252Head(text, 2), text.substr(0, 6));
  EXPECT_EQ(os::Cp1252Head(text, 9), text);
  // With a limit of two to five bytes the escape does not fit whole, so the head ends before it
  // instead of cutting it.
  for (std::size_t max_bytes = 1; max_bytes < 6; ++max_bytes) {
    EXPECT_EQ(os::Cp1252HeadBytes(text, max_bytes), "x") << max_bytes;
  }
  EXPECT_EQ(os::Cp1252HeadBytes(text, 6), text.substr(0, 6));
  EXPECT_EQ(os::Cp1252WithoutEscapes(text), "x?y");
  // A lone undefined byte is text, not an escape, and stays.
  EXPECT_EQ(os::Cp1252WithoutEscapes("\x81z"), "\x81z");
  EXPECT_EQ(os::Cp1252Length("\x81z"), 2u);
}

}  // namespace
