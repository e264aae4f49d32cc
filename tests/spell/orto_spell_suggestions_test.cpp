// Suggestions from the American dictionary: the order for common misspellings, splits, the
// mapping dictionary's single answer, learned replacements first, the limit, and the measured
// share of single-edit misspellings whose word comes first and in the top five.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "spell/orto_spell_base.h"
#include "support/temp_dir.h"
#include "tools/dictionary_compiler/word_list.h"

#if defined(QVN_AMERICAN_ADM) && defined(QVN_WORD_LIST)

namespace spell {
namespace {

using testing_support::TempDir;

class SuggestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    spell_.SetConfigStorage(csNone);
    spell_.SetConfigID("Ann");
    spell_.SetConfigDefaultMain({QVN_AMERICAN_ADM});
    spell_.SetSuggestionsLearningDict(dir_ / "learning.adl");
    spell_.SetConfigDictionaryDir({dir_.str()});
  }
  std::vector<std::string> Suggest(const std::string& word) { return spell_.GetSuggestions(word); }

  TempDir dir_;
  TOrtoSpellBase spell_;
};

std::size_t Position(const std::vector<std::string>& list, const std::string& word) {
  return static_cast<std::size_t>(std::find(list.begin(), list.end(), word) - list.begin());
}

TEST_F(SuggestionsTest, CommonMisspellingsGiveTheWordFirst) {
  struct Row {
    const char* word;
    const char* first;
  } rows[] = {{"teh", "the"},         {"thier", "their"},   {"recieve", "receive"},
              {"wrold", "world"},     {"becuase", "because"}, {"Teh", "The"},
              {"alsoknown", "also known"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    const std::vector<std::string> list = Suggest(row.word);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), row.first);
  }
  // Splits never make a one-letter part.
  for (const std::string& entry : Suggest("aside")) EXPECT_NE(entry, "a side");
}

TEST_F(SuggestionsTest, MappingLearningAndTheLimit) {
  spell_.SetMaxSuggestions(3);
  EXPECT_EQ(Suggest("teh").size(), 3u);
  spell_.SetMaxSuggestions(-1);

  // A replacement chosen before comes first, though others are closer.
  ASSERT_GT(Position(Suggest("tha"), "thaw"), 0u);
  spell_.LearnReplacement("tha", "thaw");
  EXPECT_EQ(Suggest("tha").front(), "thaw");

  {
    TCustomDictionary mapping;
    mapping.SetFilename(dir_ / "map.adu");
    mapping.AddAutoCorrect("colour", "color");
    mapping.Flush();
  }
  spell_.SetMappingDictionaryName("map.adu");
  EXPECT_EQ(Suggest("colour"), std::vector<std::string>{"color"});
}

TEST_F(SuggestionsTest, RateOfTheRightWordOverSingleEditMisspellings) {
  // Kept small: each word walks the dictionary phonetically (slow under the sanitizers).
  constexpr std::size_t kCount = 100;
  TMainDictionary dictionary;
  dictionary.Open(QVN_AMERICAN_ADM);
  const auto pairs = adm_build::SingleEditMisspellings(
      adm_build::ReadUtf8WordList(QVN_WORD_LIST),
      [&dictionary](const std::string& word) { return dictionary.IsWord(word); }, kCount, 2412);
  ASSERT_EQ(pairs.size(), kCount);
  spell_.SetSuggestionsLearning(false);
  std::size_t first = 0, top_five = 0;
  for (const auto& [wrong, right] : pairs) {
    const std::size_t at = Position(Suggest(wrong), right);
    first += at == 0;
    top_five += at < 5;
  }
  std::printf("right word first: %zu of %zu, in the top five: %zu\n", first, kCount, top_five);
  // Measured rates; a change that lowers them fails.
  EXPECT_GE(first, 90u);
  EXPECT_GE(top_five, 98u);
}

}  // namespace
}  // namespace spell

#endif
