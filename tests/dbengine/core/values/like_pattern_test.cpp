/*
 * Tests LIKE matching against two slower models. StepwiseLike spells out the matching rules one
 * step at a time, and LikeOverMappedCopy maps the text into a copy before matching it. Tables of
 * examples fix the expected answers for the matcher and its model alike, and random inputs then
 * look for places where the two disagree. The rules have quirks that differ from a textbook LIKE,
 * above all at the end of the text and around a trailing escape, and these must be kept.
 */
#include "dbengine/core/values/like_pattern.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dbengine/core/base/locale_case_maps.h"

namespace dbe {
namespace {

// The engine's LIKE steps, literally: one remembered "%" to go back to.
bool StepwiseLike(std::string_view text, std::string_view pattern, char escape) {
  std::size_t t = 0;
  std::size_t p = 0;
  bool remembered = false;
  std::size_t star_p = 0;
  std::size_t star_t = 0;
  // Goes back to the remembered "%" with the text one character further on. It returns to the "%"
  // itself, so the main loop remembers it again at the new position. For "abc" LIKE "a%c", the "c"
  // fails on "b", the "%" is taken again at text position 2, and "c" then matches.
  const auto back = [&]() {
    if (!remembered || star_t >= text.size()) return false;
    p = star_p;
    t = ++star_t;
    remembered = false;
    return true;
  };
  for (;;) {
    // A lone "%" at the end takes whatever is left, even nothing. The test comes before the
    // end-of-text test and before the escape is looked at, so "a" matches "a%" but not "a%%", and
    // "a%" still works when "%" is itself the escape character.
    if (pattern.substr(p) == "%") return true;
    if (t == text.size()) {
      if (p == pattern.size()) return true;
      if (back()) continue;
      return false;
    }
    if (p == pattern.size()) {  // text left over: a mismatch
      if (back()) continue;
      return false;
    }
    bool literal = false;
    std::size_t q = p;
    if (escape != '\0' && pattern[q] == escape) {
      ++q;
      literal = true;
    }
    // After an escape at the very end there is no character left. The zero used here is only a
    // filler, and the check of q below keeps it from matching a zero byte in the text.
    const char pc = q < pattern.size() ? pattern[q] : '\0';
    if (!literal && pc == '%') {
      remembered = true;
      star_p = p;
      star_t = t;
      p = q + 1;
    } else if (!literal && pc == '_') {
      p = q + 1;
      ++t;
    } else if (pc == text[t] && q < pattern.size()) {
      p = q + 1;
      ++t;
    } else if (!back()) {
      return false;
    }
  }
}

TEST(MatchLikePattern, Examples) {
  struct Case {
    const char* text;
    const char* pattern;
    char escape;
    bool expected;
  };
  const Case cases[] = {
      {"", "%", 0, true},
      {"", "", 0, true},
      {"", "_", 0, false},
      {"a", "", 0, false},
      {"abc", "a%c", 0, true},
      {"ac", "a%c", 0, true},
      {"a1234567890c", "a%c", 0, true},
      {"abcd", "a%c", 0, false},
      {"ab", "a%%", 0, true},
      {"a", "a%%", 0, false},  // the text ends while two "%" remain
      {"a", "a%", 0, true},
      {"abc", "_b_", 0, true},
      {"ab", "_b_", 0, false},
      {"ABC", "abc", 0, false},  // case-sensitive
      {"100%", "100\\%", '\\', true},
      {"1000", "100\\%", '\\', false},
      {"a_b", "a\\_b", '\\', true},
      {"axb", "a\\_b", '\\', false},
      {"a\\b", "a\\\\b", '\\', true},
      {"50% off", "%!%%", '!', true},
      {"50 off", "%!%%", '!', false},
      {"a\\", "a\\", '\\', false},  // an unpaired escape at the end matches nothing
      {"ab", "a%\\", '\\', false},
      {"a%", "a%", '%', true},
      {"\xE9t\xE9", "_t\xE9", 0, true},
  };
  // The model is held to the same table as the matcher, so the random comparison below does not
  // rest on an untested model.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
    EXPECT_EQ(MatchLikePattern(0, c.text, c.pattern, c.escape), c.expected);
    EXPECT_EQ(StepwiseLike(c.text, c.pattern, c.escape), c.expected);
  }
}

TEST(MatchLikePattern, AgreesWithTheStepwiseRulesOnRandomInputs) {
  std::mt19937 random(20240615);
  // Few letters and short strings make matches and near misses frequent; with a wide alphabet
  // nearly all pairs would simply fail.
  const std::string alphabet = "ab%_!";
  const auto make = [&](std::size_t max_length) {
    std::string s(random() % (max_length + 1), ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    return s;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string text = make(7);
    const std::string pattern = make(6);
    // Cycles through an ordinary escape, "%" acting as the escape, and none at all, which is
    // written as zero.
    const char escape = i % 3 == 0 ? '!' : (i % 3 == 1 ? '%' : '\0');
    ASSERT_EQ(MatchLikePattern(0, text, pattern, escape), StepwiseLike(text, pattern, escape))
        << "'" << text << "' LIKE '" << pattern << "' escape " << escape;
  }
}

TEST(MatchLikePattern, ManyWildcardsOnALongTextStayFast) {
  // A backtracking matcher would try exponentially many splits here.
  const std::string text(5000, 'a');
  std::string pattern;
  // The text has no "b", so the first match can only fail, after 200 wildcards have had 5000
  // letters to choose from. Adding the "b" makes the same pattern succeed.
  for (int i = 0; i < 200; ++i) pattern += "%a";
  pattern += "b";
  EXPECT_FALSE(MatchLikePattern(0, text, pattern, 0));
  EXPECT_TRUE(MatchLikePattern(0, text + "b", pattern, 0));
}


// The text mapped into a copy first, then matched as it is: what the mapped match must equal.
bool LikeOverMappedCopy(std::string_view text, const TByteMap& map, std::string_view pattern,
                        char escape) {
  std::string mapped(text);
  // Only the text is mapped; the pattern is taken as it stands. The cast to unsigned char keeps
  // bytes above 0x7F from becoming negative indexes.
  for (char& c : mapped) c = static_cast<char>(map[static_cast<unsigned char>(c)]);
  return MatchLikePattern(0, mapped, pattern, escape);
}

TEST(MatchMappedLikePattern, EqualsTheMatchOverAMappedCopy) {
  struct Case {
    const char* text;
    const char* pattern;
    char escape;
    bool lower_matches;  // through the lower-case map
  };
  // Kept in a named string because the table below holds pointers into it, which must stay valid
  // while the rows are used.
  const std::string long_text =
      "Some LONGER text so that the search runs over more than sixteen bytes: \xC9T\xC9 "
      "and R\xC9SUM\xC9, ending in AMBER";
  const Case cases[] = {
      {"Amber", "%amber%", 0, true},
      {"AMBER", "%amber%", 0, true},
      {"AMBER", "%AMBER%", 0, false},  // nothing lowers to an upper-case letter
      {"\xC9t\xC9", "%\xE9t\xE9%", 0, true},
      {"\xC9t\xC9", "%\xC9%", 0, false},
      {"\x8A" "a", "%\x9A" "a%", 0, true},  // S caron
      {"\x9F", "%\xFF%", 0, true},          // Y diaeresis
      {"Amber", "amber", 0, true},
      {"Amber", "a_ber", 0, true},
      {"Amber", "%_MB%", 0, false},
      {"Am_ber", "%m!_b%", '!', true},
      {"AmXber", "%m!_b%", '!', false},
      {"50% OFF", "%!%%", '!', true},
      {"50% OFF", "%off", 0, true},
      {"OFF", "off\\", '\\', false},  // an unpaired escape at the end matches nothing
      {"", "%", 0, true},
      {"", "%x%", 0, false},
      {"ab", "a%%", 0, true},
      {"A", "a%%", 0, false},
      {long_text.c_str(), "%amber%", 0, true},
      {long_text.c_str(), "%r\xE9sum\xE9%", 0, true},
      {long_text.c_str(), "%\xE9t\xE9 and%", 0, true},
      {long_text.c_str(), "%ambers%", 0, false},
      {long_text.c_str(), "%sixteen bytes%", 0, true},
      {long_text.c_str(), "%some longer%", 0, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.text) + " LIKE " + row.pattern);
    // The same expected value is checked on the direct match and on the model, so a wrong table
    // entry can be told from a wrong matcher.
    EXPECT_EQ(MatchMappedLikePattern(0, row.text, LocaleLowerMap(), row.pattern, row.escape),
              row.lower_matches);
    EXPECT_EQ(LikeOverMappedCopy(row.text, LocaleLowerMap(), row.pattern, row.escape),
              row.lower_matches);
  }
}

TEST(MatchMappedLikePattern, AgreesWithTheMatchOverAMappedCopyOnRandomInputs) {
  std::mt19937 random(20261214);
  // Both cases of a plain and an accented letter, the wildcards and an escape character.
  const std::string text_chars = "aAb\xC9\xE9%_!";
  const std::string pattern_chars = "aAb\xC9\xE9%_!";
  const auto make = [&](const std::string& alphabet, std::size_t max_length) {
    std::string s(random() % (max_length + 1), ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    return s;
  };
  for (int i = 0; i < 20000; ++i) {
    // Every fourth text is long enough for the search to take sixteen bytes at a time.
    const std::string text = make(text_chars, i % 4 == 0 ? 40 : 7);
    std::string pattern = make(pattern_chars, 4);
    // Half of the patterns get the "%...%" form, which asks for a piece anywhere in the text. The
    // long texts fall on multiples of four, so they always meet this form.
    if (i % 2 == 0) pattern = "%" + pattern + "%";
    const char escape = i % 3 == 0 ? '!' : '\0';
    // Each fifth round uses the upper-case map, so the result cannot depend on lowering alone.
    const TByteMap& map = i % 5 == 0 ? LocaleUpperMap() : LocaleLowerMap();
    ASSERT_EQ(MatchMappedLikePattern(0, text, map, pattern, escape),
              LikeOverMappedCopy(text, map, pattern, escape))
        << "'" << text << "' LIKE '" << pattern << "' escape " << escape;
  }
}

}  // namespace
}  // namespace dbe
