/*
 * Sorts all 256 character codes into the identifier, digit, symbol and space classes by calling
 * the predicates, then compares each class with its full list of members.
 */
#include "dbengine/core/base/char_classes.h"

#include <gtest/gtest.h>

#include <string>

namespace dbe {
namespace {

// The members of each class, listed by code.
TEST(CharClasses, MembersOfEveryClass) {
  std::string start, digits, symbols, spaces;
  // An int counter can reach 256 and end the loop, which an unsigned char could not.
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    if (IsIdentifierStartChar(ch)) start.push_back(ch);
    if (IsDigitChar(ch)) digits.push_back(ch);
    if (IsIdentifierSymbolChar(ch)) symbols.push_back(ch);
    if (IsSpaceSymbolChar(ch)) spaces.push_back(ch);
    EXPECT_EQ(IsIdentifierChar(ch), IsIdentifierStartChar(ch) || IsDigitChar(ch));
  }
  std::string expected_start = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
  // High characters start an identifier up to 254; 255 is left out.
  for (int c = 128; c <= 254; ++c) expected_start.push_back(static_cast<char>(c));
  EXPECT_EQ(start, expected_start);
  EXPECT_EQ(digits, "0123456789");
  EXPECT_EQ(symbols, "!$@");
  EXPECT_EQ(spaces, "*+,-./:;<=>\\`");
}

}  // namespace
}  // namespace dbe
