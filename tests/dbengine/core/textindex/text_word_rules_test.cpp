/*
 * Checks how a text is matched against search words: the yes-or-no search and the count of
 * occurrences. Both calls take the same text and search string, and they can disagree, because a
 * search needs each word that is not a stop word while the count adds up whatever matches. The
 * fixture supplies the parameters and the engine's word object, and the last test sets its hooks
 * before it builds the rules.
 */
#include "dbengine/core/textindex/text_word_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "dbengine/core/engine/text_index_words.h"

namespace dbe {
namespace {

class TextWordRulesTest : public ::testing::Test {
 protected:
  TextWordRulesTest() {
    params_.SpaceChars = TTextIndexWords::GetDefaultSpaceChars();
    params_.IncludeChars = TTextIndexWords::GetDefaultIncludeChars();
    // Stored in upper case, yet "the" and "The" must match them, since words are compared without
    // regard to case.
    params_.StopWords = {"THE", "AND"};
  }

  TTextIndexParams params_;
  TTextIndexWords engine_words_;
};

TEST_F(TextWordRulesTest, SearchAndOccurrencesOnOneText) {
  const TTextWordRules rules(params_, engine_words_, 0, "Clips");
  const std::string seventy(70, 'q');
  struct Case {
    const char* name;
    std::string text;
    std::string search;
    bool found;
    // Sums the matches of all search words: "fox red" in "Red FOX" gives 1 + 1 = 2, and "red cat"
    // in "red fox" still gives 1 although the search fails.
    std::int32_t occurs;
  } cases[] = {
      {"one word", "red fox, red hen", "red", true, 2},
      {"case is ignored", "Red FOX", "fox red", true, 2},
      {"a missing word fails", "red fox", "red cat", false, 1},
      {"prefix in another case", "Foxglove", "fox*", true, 1},
      {"prefix counts every word", "fox foxes fog", "fo*", true, 3},
      {"a prefix nothing starts with", "fox", "cat*", false, 0},
      {"a stop word alone", "fox", "the", true, 0},
      {"stop words are ignored", "fox", "The fox and", true, 1},
      {"a lone star selects every word", "a b c", "*", true, 3},
      {"stop words are no word starts", "the fox", "th*", false, 0},
      {"a lone star skips stop words", "the and fox", "*", true, 1},
      {"an empty search", "fox", "", true, 0},
      {"an empty text", "", "fox", false, 0},
      {"long words compare by 61 letters", seventy, std::string(65, 'q'), true, 1},
      {"neutral characters join a word", "don't", "dont", true, 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(rules.TextSearch("Text", row.text, row.search), row.found);
    EXPECT_EQ(rules.TextOccurs("Text", row.text, row.search), row.occurs);
  }
}

TEST_F(TextWordRulesTest, TheEngineHooksShapeTheWords) {
  // The first hook changes the whole text in place before it is split; the second sees single
  // words and drops one by clearing include.
  engine_words_.SetTextIndexFilterHook(
      [](const std::string&, const std::string&, std::string& text) { text += " extra"; });
  engine_words_.SetTextIndexTokenFilterHook([](const std::string&, const std::string&,
                                               const std::string& word,
                                               bool& include) { include = word != "secret"; });
  const TTextWordRules rules(params_, engine_words_, 0, "Clips");
  EXPECT_TRUE(rules.TextSearch("Text", "fox", "extra"));
  // Both texts gain "extra" and lose "secret": fox and extra count once each.
  EXPECT_EQ(rules.TextOccurs("Text", "secret secret fox", "secret fox"), 2);
  EXPECT_TRUE(rules.IsStopWord("the"));
  EXPECT_FALSE(rules.IsStopWord("fox"));
}

}  // namespace
}  // namespace dbe
