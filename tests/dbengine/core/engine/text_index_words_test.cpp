/*
 * Checks how a text is split into an index's word list, and how hooks can change the text or drop
 * words on the way. Most tests run a text through the fixture's builder and compare the resulting
 * list, flattened to pairs, with the expected words in order. The number beside each word is its
 * zero-based byte position in the text, or its number of occurrences when counting is on. The
 * remaining tests look at the default character sets, the default stop words, and the two filter
 * calls directly, with and without a hook installed.
 */
#include "dbengine/core/engine/text_index_words.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "dbengine/core/base/locale_string_list.h"

namespace {

using WordValues = std::vector<std::pair<std::string, std::int32_t>>;

// Flattens the list into plain pairs in list order, so one EXPECT_EQ checks words, numbers, order
// and length together.
WordValues Contents(const dbe::TLocaleStringList& list) {
  WordValues contents;
  for (std::int32_t i = 0; i < list.Count(); ++i)
    contents.emplace_back(list.Strings(i), list.Objects(i));
  return contents;
}

class TextIndexWordsTest : public testing::Test {
 protected:
  // Starts from a fresh list on each call, so rows of a table can't affect each other. Hooks set
  // on words_ beforehand still apply, which the token hook tests rely on.
  WordValues Build(std::string_view text, bool wildcards, bool counting) {
    dbe::TLocaleStringList words;
    words_.BuildWordList("Clips", "Text", wildcards, counting,
                         dbe::TTextIndexWords::GetDefaultIncludeChars(),
                         dbe::TTextIndexWords::GetDefaultSpaceChars(), words, text);
    return Contents(words);
  }

  // GoogleTest constructs a new fixture for each test, so a hook installed in one test is gone in
  // the next.
  dbe::TTextIndexWords words_;
};

// A character is kept, separates words, or is neutral: dropped without ending the word, yet still
// counted in positions. In "Don't stop" the apostrophe at 3 vanishes, giving "Dont" at 0, while
// "stop" stays at 6. Repeated words merge regardless of case under the first spelling; without
// counting they keep the first position, so "x y x" gives x at 0, not 4.
TEST_F(TextIndexWordsTest, SplitsTextsWithTheDefaultSets) {
  const std::string seventy(70, 'w');
  // Letters past the 61st are discarded rather than starting a second word, so two runs of 70
  // merge into one entry counted twice.
  const std::string sixty_one(61, 'w');
  struct Case {
    const char* name;
    // A std::string with an explicit length keeps an embedded NUL, which a plain literal would end
    // at. The 0xFF literal is split before "d" because a hex escape would otherwise swallow that
    // letter as another digit.
    std::string text;
    bool wildcards;
    bool counting;
    WordValues expected;
  } cases[] = {
      {"apostrophe is word-neutral", "Don't stop", false, false, {{"Dont", 0}, {"stop", 6}}},
      {"counted once each", "Don't stop", false, true, {{"Dont", 1}, {"stop", 1}}},
      {"star joins a word with wildcards", "a*b", true, false, {{"a*b", 0}}},
      {"star separates without wildcards", "a*b", false, false, {{"a", 0}, {"b", 2}}},
      {"trailing star kept as a wildcard", "clip*", true, true, {{"clip*", 1}}},
      {"long word cut to 61 letters", seventy, false, false, {{sixty_one, 0}}},
      {"cut word still counts as one", seventy + " " + seventy, false, true, {{sixty_one, 2}}},
      {"letter case ignored when counting", "the THE The", false, true, {{"the", 3}}},
      {"first occurrence keeps its position", "x y x", false, false, {{"x", 0}, {"y", 2}}},
      {"position of the first kept character", "'abc'", false, false, {{"abc", 1}}},
      {"zero and 255 are neutral",
       std::string("a\0b c\xFF"
                   "d",
                   7),
       false,
       false,
       {{"ab", 0}, {"cd", 4}}},
      {"high letters belong to words",
       "caf\xE9 na\xEFve",
       false,
       false,
       {{"caf\xE9", 0}, {"na\xEFve", 5}}},
      {"digits and underscore belong to words",
       "row_42,x",
       false,
       false,
       {{"row_42", 0}, {"x", 7}}},
      {"punctuation separates",
       "a.b/c\\d`e",
       false,
       false,
       {{"a", 0}, {"b", 2}, {"c", 4}, {"d", 6}, {"e", 8}}},
      {"control characters separate", "a\tb\r\nc", false, false, {{"a", 0}, {"b", 2}, {"c", 5}}},
      {"empty text", "", false, true, {}},
      {"only separators", " ,.; \t", false, true, {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Build(row.text, row.wildcards, row.counting), row.expected);
  }
}

// 65537 occurrences go two past the largest 16-bit value: the count must stay at 65535, where a
// wrapping one would show 1.
TEST_F(TextIndexWordsTest, CountStopsAt65535) {
  std::string text;
  for (int i = 0; i < 65537; ++i) text += "a ";
  EXPECT_EQ(Build(text, false, true), (WordValues{{"a", 65535}}));
}

TEST_F(TextIndexWordsTest, ClearsTheListFirst) {
  dbe::TLocaleStringList words;
  words.AddObject("old", 7);
  words_.BuildWordList("Clips", "Text", false, true, dbe::TTextIndexWords::GetDefaultIncludeChars(),
                       dbe::TTextIndexWords::GetDefaultSpaceChars(), words, "new");
  EXPECT_EQ(Contents(words), (WordValues{{"new", 1}}));
}

// With these sets x, y and z are neither kept nor separating. "axb" closes up to "ab" at 0, and
// "cyz" shrinks to "c" at 4, after the blank at 3.
TEST_F(TextIndexWordsTest, CharactersInNeitherGivenSetAreNeutral) {
  dbe::TLocaleStringList words;
  const dbe::TCharSet include = dbe::StrToCharSet("abc");
  const dbe::TCharSet space = dbe::StrToCharSet(" ");
  words_.BuildWordList("Clips", "Text", false, false, include, space, words, "axb cyz");
  EXPECT_EQ(Contents(words), (WordValues{{"ab", 0}, {"c", 4}}));
}

TEST_F(TextIndexWordsTest, DefaultSets) {
  const dbe::TCharSet space = dbe::TTextIndexWords::GetDefaultSpaceChars();
  const dbe::TCharSet include = dbe::TTextIndexWords::GetDefaultIncludeChars();
  struct Case {
    const char* name;
    // Held as an int so that codes from 128 up stay positive where char is signed.
    int code;
    bool is_space;
    bool is_include;
  } cases[] = {
      {"NUL", 0, false, false},         {"SOH", 1, true, false},
      {"blank", 32, true, false},       {"exclamation", 33, false, false},
      {"apostrophe", 39, false, false}, {"star", 42, true, false},
      {"slash", 47, true, false},       {"zero", 48, false, true},
      {"colon", 58, true, false},       {"greater", 62, true, false},
      {"question", 63, false, false},   {"at", 64, false, false},
      {"A", 65, false, true},           {"backslash", 92, true, false},
      {"underscore", 95, false, true},  {"grave", 96, true, false},
      {"z", 122, false, true},          {"tilde", 126, false, false},
      {"DEL", 127, false, false},       {"euro", 128, false, true},
      {"thorn", 254, false, true},      {"y diaeresis", 255, false, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(space.test(row.code), row.is_space);
    EXPECT_EQ(include.test(row.code), row.is_include);
  }
  // The totals catch characters the sampled rows miss. Separators are codes 1 to 32, 42 to 47 and
  // 58 to 62, plus backslash and grave, 45 in all; kept characters are 52 letters, underscore, 10
  // digits and codes 128 to 254, 190 in all. The other 21 of 256 are neutral.
  EXPECT_EQ(space.count(), 32u + 6u + 5u + 2u);
  EXPECT_EQ(include.count(), 52u + 1u + 10u + 127u);
}

TEST_F(TextIndexWordsTest, DefaultsAppendTheStopWordsInOrder) {
  dbe::TLocaleStringList stop_words;
  dbe::TCharSet space;
  dbe::TCharSet include;
  dbe::TTextIndexWords::GetTextIndexDefaults(stop_words, space, include);
  const char* expected[] = {"A",   "AN",   "AND",  "BE",    "FOR",  "HOW", "IN",   "IS",
                            "IT",  "OF",   "ON",   "OR",    "THAT", "THE", "THIS", "TO",
                            "WAS", "WHAT", "WHEN", "WHICH", "WHY",  "WILL"};
  // An ASSERT, so that a shorter list ends the test before the loop indexes past its end.
  ASSERT_EQ(stop_words.Count(), 22);
  for (std::int32_t i = 0; i < 22; ++i) EXPECT_EQ(stop_words.Strings(i), expected[i]);
  EXPECT_EQ(space, dbe::TTextIndexWords::GetDefaultSpaceChars());
  EXPECT_EQ(include, dbe::TTextIndexWords::GetDefaultIncludeChars());
}

TEST_F(TextIndexWordsTest, WithoutHooksTextAndWordsPassUnchanged) {
  EXPECT_EQ(words_.FilterText("Clips", "Text", std::string_view("a\0b", 3)),
            std::string("a\0b", 3));
  EXPECT_TRUE(words_.FilterTextToken("Clips", "Text", "secret"));
}

TEST_F(TextIndexWordsTest, FilterHookRewritesTheText) {
  std::string seen;
  words_.SetTextIndexFilterHook(
      [&](const std::string& table, const std::string& field, std::string& text) {
        seen = table + "." + field + ":" + text;
        text = "rewritten text";
      });
  EXPECT_EQ(words_.FilterText("Clips", "Text", "original"), "rewritten text");
  EXPECT_EQ(seen, "Clips.Text:original");

  // Setting a null hook uninstalls the previous one, and the text passes through unchanged again.
  words_.SetTextIndexFilterHook(nullptr);
  EXPECT_EQ(words_.FilterText("Clips", "Text", "original"), "original");
}

// The hook edits its argument before throwing, so this shows both that the exception stays inside
// FilterText and that the partial edit is discarded.
TEST_F(TextIndexWordsTest, ARaisingFilterHookLeavesTheTextAsGiven) {
  words_.SetTextIndexFilterHook([](const std::string&, const std::string&, std::string& text) {
    text = "half";
    throw std::runtime_error("hook failed");
  });
  EXPECT_EQ(words_.FilterText("Clips", "Text", "original"), "original");
}

// The hook is asked once for each word here, in text order. Dropping "secret" doesn't shift what
// follows: "word" keeps its position 9 in the full text.
TEST_F(TextIndexWordsTest, TokenHookDropsWords) {
  std::vector<std::string> asked;
  words_.SetTextIndexTokenFilterHook([&](const std::string& table, const std::string& field,
                                         const std::string& token, bool& include) {
    asked.push_back(table + "." + field + ":" + token);
    include = token != "secret";
  });
  EXPECT_EQ(Build("a secret word", false, false), (WordValues{{"a", 0}, {"word", 9}}));
  EXPECT_EQ(asked,
            (std::vector<std::string>{"Clips.Text:a", "Clips.Text:secret", "Clips.Text:word"}));
}

// The hook refuses the word and then throws; the refusal must not stick. This is checked both on
// the direct call and through a whole list build.
TEST_F(TextIndexWordsTest, ARaisingTokenHookIncludesTheWord) {
  words_.SetTextIndexTokenFilterHook(
      [](const std::string&, const std::string&, const std::string&, bool& include) {
        include = false;
        throw std::runtime_error("hook failed");
      });
  EXPECT_TRUE(words_.FilterTextToken("Clips", "Text", "word"));
  EXPECT_EQ(Build("word", false, true), (WordValues{{"word", 1}}));
}

}  // namespace
