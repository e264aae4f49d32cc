#include "platform/os/code_page.h"

#include <gtest/gtest.h>

namespace {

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
