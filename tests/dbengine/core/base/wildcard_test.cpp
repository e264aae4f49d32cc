/*
 * Checks the wildcard matcher against hand-written examples and against Reference, a slow
 * recursion that spells the rules out. Patterns come in two styles: '*' for any run of characters,
 * or the SQL style with '%' for a run and '_' for one character, with an optional escape
 * character. The examples run through both matchers, so the recursion is itself checked before the
 * random test relies on the same rules. A last test uses inputs far too large for the recursion.
 */
#include "dbengine/core/base/wildcard.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace dbe {
namespace {

bool SameChar(char a, char b, bool case_sensitive) {
  // Folds ASCII letters only, so an accented capital and its small letter stay different even when
  // case is ignored.
  const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return case_sensitive ? a == b : fold(a) == fold(b);
}

// The matching rules, one by one, as a plain recursion (exponential; small inputs only).
bool Reference(std::string_view t, std::string_view p, bool sql, bool cs, char esc) {
  const char wild = sql ? '%' : '*';
  // Must come before the test for empty text: a lone wildcard matches empty text, but "**" does
  // not. So "ab" fails against "ab**", while "abc" matches, the first '*' taking nothing and the
  // second the 'c'.
  if (p.size() == 1 && p[0] == wild) return true;
  if (t.empty()) return p.empty();
  if (p.empty()) return false;
  // Comes before the wildcard test, so an escape character that is also the wildcard acts as an
  // escape. The character after it must match exactly, even when case is ignored. An escape at the
  // very end has nothing to protect and falls through to be an ordinary character.
  if (esc != '\0' && p[0] == esc && p.size() >= 2) {
    return p[1] == t[0] && Reference(t.substr(1), p.substr(2), sql, cs, esc);
  }
  if (p[0] == wild) {
    // The wildcard either ends here, taking nothing more, or takes one character and stays in the
    // pattern. These two branches are what make the recursion exponential.
    return Reference(t, p.substr(1), sql, cs, esc) || Reference(t.substr(1), p, sql, cs, esc);
  }
  if (sql && p[0] == '_') return Reference(t.substr(1), p.substr(1), sql, cs, esc);
  return SameChar(p[0], t[0], cs) && Reference(t.substr(1), p.substr(1), sql, cs, esc);
}

TEST(MatchWildcard, Examples) {
  struct Case {
    const char* text;
    const char* pattern;
    bool sql, case_sensitive;
    char escape;
    bool expected;
  };
  const Case cases[] = {
      {"clips.dat", "clips*", false, false, 0, true},
      {"clips", "clips*", false, false, 0, true},
      {"clip", "clips*", false, false, 0, false},
      {"CLIPS.DAT", "*.dat", false, false, 0, true},
      {"CLIPS.DAT", "*.dat", false, true, 0, false},
      {"", "*", false, false, 0, true},
      {"", "", false, false, 0, true},
      {"x", "", false, false, 0, false},
      {"", "a", false, false, 0, false},
      {"a_c", "a_c", false, false, 0, true},
      {"abc", "a_c", false, false, 0, false},
      {"abc", "a_c", true, false, 0, true},
      {"abc", "a%", true, false, 0, true},
      {"abc", "a*", true, false, 0, false},
      {"100%", "100\\%", true, false, '\\', true},
      {"1000", "100\\%", true, false, '\\', false},
      {"100", "100\\%", true, false, '\\', false},
      {"ab", "ab**", false, false, 0, false},
      {"abc", "ab**", false, false, 0, true},
      {"", "**", false, false, 0, false},
      {"ab", "a\\", false, false, '\\', false},
      {"a\\", "a\\", false, false, '\\', true},
      {"\xE9t\xE9", "\xC9*", false, false, 0, false},
      {"see the HTTP link", "%http%", true, false, 0, true},
      {"see the HTTP link", "%http%", true, true, 0, false},
      {"see the http link", "%ttp l%", true, true, 0, true},
      {"x", "%x%", true, false, 0, true},
      {"abc", "%b_%", true, false, 0, true},
      {"ab%", "%b\\%%", true, false, '\\', true},
      {"bb%%!a", "%!%", true, true, '%', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
    EXPECT_EQ(MatchWildcard(c.text, c.pattern, c.sql, c.case_sensitive, c.escape), c.expected);
    EXPECT_EQ(Reference(c.text, c.pattern, c.sql, c.case_sensitive, c.escape), c.expected);
  }
}

TEST(MatchWildcard, AgreesWithTheRulesOnRandomInputs) {
  // The fixed seed makes every run draw the same sequence for a given standard library, so a
  // failure can be repeated.
  std::mt19937 random(20240611);
  // Both alphabets are small and share the wildcards and the escape, so short random strings match
  // often and meet the special cases.
  const std::string text_chars = "abA%_*\\";
  const std::string pattern_chars = "aAb*%_\\";
  const auto draw = [&random](const std::string& alphabet, int max_length) {
    std::string s(std::uniform_int_distribution<int>(0, max_length)(random), ' ');
    for (char& c : s)
      c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    return s;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string text = draw(text_chars, 7);
    const std::string pattern = draw(pattern_chars, 6);
    // The periods 2, 3 and 5 have no common factor, so every mix of style, case rule and escape
    // turns up within 30 rounds.
    const bool sql = i % 2 == 0;
    const bool cs = i % 3 == 0;
    const char escape = i % 5 < 2 ? '\\' : '\0';
    ASSERT_EQ(MatchWildcard(text, pattern, sql, cs, escape),
              Reference(text, pattern, sql, cs, escape))
        << "text '" << text << "' pattern '" << pattern << "' sql " << sql << " cs " << cs
        << " escape " << (escape != '\0');
  }
}

// A backtracking matcher would try about C(60, 30) ways here.
TEST(MatchWildcard, PathologicalPatternFinishes) {
  const std::string text(5000, 'a');
  std::string pattern;
  for (int i = 0; i < 30; ++i) pattern += "*a";
  // The text has no 'b', so the matcher has to give up after the thirty "*a" parts have matched in
  // one of a huge number of ways.
  EXPECT_FALSE(MatchWildcard(text, pattern + "*b"));
  // Thirty of the 5000 letters satisfy the "*a" parts and the last '*' takes the rest.
  EXPECT_TRUE(MatchWildcard(text, pattern + "*"));
  EXPECT_FALSE(MatchWildcard(text, pattern + "**b**", false, true));
  EXPECT_TRUE(MatchWildcard(text + "b", "%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%b", true));
}

}  // namespace
}  // namespace dbe
