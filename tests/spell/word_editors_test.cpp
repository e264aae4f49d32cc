// The custom dictionary's word sheets over a dictionary in memory: validation while typing,
// adding, deleting and the row selected afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spell/ansi_text.h"
#include "spell/custom_dictionary.h"
#include "spell/word_editors.h"

namespace spell {
namespace {

class WordEditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dictionary_.AddIgnore("zebra");
    dictionary_.AddIgnore("apple");
    dictionary_.AddExclude("thier");
    dictionary_.AddAutoCorrect("teh", "the");
    dictionary_.AddAutoCorrect("adn", "and");
    adds_.Bind(&dictionary_);
    adds_.Show();
    exclusions_.Bind(&dictionary_);
    exclusions_.Show();
    pairs_.Bind(&dictionary_);
    pairs_.Show();
  }

  TCustomDictionary dictionary_;
  TWordSheet adds_{TWordSheet::kIgnore, "IgnoreEdit", "IgnoreList"};
  TWordSheet exclusions_{TWordSheet::kExclude, "ExcludeEdit", "ExcludeList"};
  TPairSheet pairs_;
};

TEST_F(WordEditorsTest, ListsAreSortedByCaption) {
  EXPECT_EQ(adds_.List.Items(), (std::vector<std::string>{"apple", "zebra"}));
  EXPECT_EQ(exclusions_.List.Items(), std::vector<std::string>{"thier"});
  EXPECT_EQ(pairs_.AutoCorrectList.Items(), (std::vector<std::string>{"adn", "teh"}));
  EXPECT_EQ(pairs_.Replacement(1), "the");
  EXPECT_EQ(pairs_.AutoCorrectList.ItemIndex(), -1);
}

// A large sheet fills sorted with each pair's replacement beside its word.
TEST(WordEditorsLargeSheetTest, ThousandsOfPairsListSortedBesideTheirReplacements) {
  TCustomDictionary dictionary;
  constexpr int kPairs = 3000;
  for (int i = 0; i < kPairs; ++i) {
    // Mixed letter case and an order that is not the sorted one.
    const int n = (i * 7919) % kPairs;
    const std::string word = std::string(n % 2 != 0 ? "Q" : "q") + std::to_string(n * 13 % 997) +
                             "x" + std::to_string(n);
    ASSERT_TRUE(dictionary.AddAutoCorrect(word, "r" + std::to_string(n)));
  }
  TPairSheet pairs;
  pairs.Bind(&dictionary);
  pairs.Show();
  const std::vector<std::string>& rows = pairs.AutoCorrectList.Items();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kPairs));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (row > 0) {
      ASSERT_LE(AnsiLower(rows[row - 1]), AnsiLower(rows[row])) << row;
    }
    std::string replacement;
    ASSERT_TRUE(dictionary.GetAutoCorrect(rows[row], replacement)) << rows[row];
    ASSERT_EQ(pairs.Replacement(static_cast<int>(row)), replacement) << rows[row];
  }
  EXPECT_EQ(pairs.AutoCorrectList.ItemIndex(), -1);
}

TEST_F(WordEditorsTest, TypingValidatesTheWord) {
  struct Row {
    const char* name;
    const char* text;
    bool add;
    bool del;
    int row;
  } rows[] = {
      {"an added word selects its row", "zebra", false, true, 1},
      {"an excluded word cannot be added", "thier", false, false, -1},
      {"an auto-correct word cannot be added", "teh", false, false, -1},
      {"a new word", "mango", true, false, -1},
      {"nothing typed", "", false, false, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    adds_.Edit.SetText(row.text);
    EXPECT_EQ(adds_.AddButton.Enabled(), row.add);
    EXPECT_EQ(adds_.DeleteButton.Enabled(), row.del);
    EXPECT_EQ(adds_.List.ItemIndex(), row.row);
  }
  // A Replace word that is an added word cannot get a pair; one with a pair selects it.
  pairs_.WithEdit.SetText("x");
  pairs_.ReplaceEdit.SetText("apple");
  EXPECT_FALSE(pairs_.AddAutoCorrectButton.Enabled());
  pairs_.ReplaceEdit.SetText("teh");
  EXPECT_EQ(pairs_.AutoCorrectList.ItemIndex(), 1);
  EXPECT_TRUE(pairs_.DeleteAutoCorrectButton.Enabled());
}

TEST_F(WordEditorsTest, AddPutsTheWordInTheDictionaryAndSelectsItsRow) {
  adds_.Edit.SetText("mango");
  adds_.AddButton.Click();
  EXPECT_TRUE(dictionary_.IsIgnored("mango"));
  EXPECT_EQ(adds_.List.Items(), (std::vector<std::string>{"apple", "mango", "zebra"}));
  EXPECT_EQ(adds_.List.ItemIndex(), 1);
  EXPECT_FALSE(adds_.AddButton.Enabled());
  EXPECT_TRUE(adds_.DeleteButton.Enabled());

  pairs_.ReplaceEdit.SetText("recieve");
  pairs_.WithEdit.SetText("receive");
  ASSERT_TRUE(pairs_.AddAutoCorrectButton.Enabled());
  pairs_.AddAutoCorrectButton.Click();
  std::string replacement;
  EXPECT_TRUE(dictionary_.GetAutoCorrect("recieve", replacement));
  EXPECT_EQ(replacement, "receive");
  // Changing With of the selected pair changes the pair.
  pairs_.WithEdit.SetText("RECEIVE");
  EXPECT_TRUE(dictionary_.GetAutoCorrect("recieve", replacement));
  EXPECT_EQ(replacement, "RECEIVE");
}

TEST_F(WordEditorsTest, TheRowSelectedAfterADelete) {
  // The first of several rows on the Adds sheet: nothing selected afterwards.
  adds_.SelectRow(0);
  ASSERT_EQ(adds_.Edit.Text(), "apple");
  adds_.DeleteButton.Click();
  EXPECT_FALSE(dictionary_.IsIgnored("apple"));
  EXPECT_EQ(adds_.List.Items(), std::vector<std::string>{"zebra"});
  EXPECT_EQ(adds_.List.ItemIndex(), -1);
  // The only row: nothing selected either.
  adds_.SelectRow(0);
  adds_.DeleteKey();
  EXPECT_TRUE(adds_.List.Items().empty());
  EXPECT_EQ(adds_.List.ItemIndex(), -1);
  // The same on the Auto-Corrections sheet selects the new first row.
  pairs_.SelectRow(0);
  ASSERT_EQ(pairs_.ReplaceEdit.Text(), "adn");
  ASSERT_EQ(pairs_.WithEdit.Text(), "and");
  pairs_.DeleteAutoCorrectButton.Click();
  EXPECT_EQ(pairs_.AutoCorrectList.Items(), std::vector<std::string>{"teh"});
  EXPECT_EQ(pairs_.AutoCorrectList.ItemIndex(), 0);
}

}  // namespace
}  // namespace spell
