#include "platform/os/code_page.h"

#include <gtest/gtest.h>

#include <random>

#include "support/random_outside_text.h"

namespace {

constexpr char kEscape = '\x81';

TEST(CodePage, EveryByteSurvivesTheRoundTripThroughUtf8) {
  std::string all_bytes;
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

TEST(CodePage, UnmappableAndMalformedUtf8BecomeQuestionMarks) {
  EXPECT_EQ(os::Utf8ToCp1252("\xE4\xB8\xAD"), "?");        // CJK ideograph
  EXPECT_EQ(os::Utf8ToCp1252("a\xC3"), "a?");              // cut sequence
  EXPECT_EQ(os::Utf8ToCp1252("\xC0\xAF"), "??");           // overlong '/'
  EXPECT_EQ(os::Utf8ToCp1252("\xF0\x9F\x98\x80!"), "?!");  // outside the BMP
}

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
  for (unsigned char unchanged : {0xDF, 0xB5, 0xF7, 0xD7, 0x83, 0x31}) {
    EXPECT_EQ(os::Cp1252ToUpper(unchanged), unchanged) << int(unchanged);
    EXPECT_EQ(os::Cp1252ToLower(unchanged), unchanged) << int(unchanged);
  }
}

}  // namespace

namespace {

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
  EXPECT_EQ(os::Cp1252ToUtf8(std::string(1, kEscape) + "00T"), "\xC2\x81" "00T");
  EXPECT_EQ(os::Cp1252ToUtf8(std::string(1, kEscape) + "ZZZZ"), "\xC2\x81" "ZZZZ");
}

TEST(CodePageEscape, RandomOutsideTextRoundTrips) {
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
