// The edit-candidate generator against a small word set: the order of the kinds, splits, the
// list's limit and the case variants.
#include "spell/suggestions_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace spell {
namespace suggestions_generator_test {

// The tests feed short misspellings to TSuggestionsGenerator and check which candidates come out
// and, for swaps, in what place. The generator asks an accept callback whether a candidate is a
// word; InWords answers from kWords, and what is accepted lands in the results list. Suggest uses
// a fresh generator for each call, so no language or choice of kinds carries over. The tests for
// case variants and settings drive a generator directly.
const std::set<std::string> kWords = {"the",  "their", "receive", "also", "known", "a",     "side",
                                      "as",   "end",   "Start",   "tea",  "ten",   "Hellos",
                                      "thee", "them",  "then",    "they", "to",    "tie"};

// The answer goes back through is_word, which is set on each call. The lookup respects case:
// "Start" is a word here, "start" is not.
TSuggestionsGenerator::AcceptCallback InWords() {
  return [](const std::string& candidate, bool& is_word) { is_word = kWords.count(candidate) != 0; };
}

std::vector<std::string> Suggest(const std::string& word, int max = -1) {
  TSuggestionsGenerator generator;
  std::vector<std::string> results;
  generator.Generate(word, max, InWords(), results);
  return results;
}

bool Holds(const std::vector<std::string>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

TEST(SuggestionsGeneratorTest, TranspositionsComeFirst) {
  struct Row {
    const char* word;
    const char* first;
  } rows[] = {{"teh", "the"}, {"thier", "their"}, {"recieve", "receive"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    const std::vector<std::string> results = Suggest(row.word);
    // Needed before results[0] is read, which would be out of range on an empty list.
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0], row.first);
  }
  // After the swap: insertions from the end (thee, then, ...), deletions, substitutions.
  const std::vector<std::string> teh = Suggest("teh");
  // Both come from replacing the last letter of "teh". Only their presence is checked, not their
  // place.
  EXPECT_TRUE(Holds(teh, "ten"));
  EXPECT_TRUE(Holds(teh, "tea"));
}

TEST(SuggestionsGeneratorTest, SplitsKeepBothPartsLongerThanOneLetter) {
  EXPECT_TRUE(Holds(Suggest("alsoknown"), "also known"));
  // "a" and "side" are both in kWords, so it is the one-letter part alone that rules this split
  // out.
  EXPECT_FALSE(Holds(Suggest("aside"), "a side"));
  // After a full stop the parts are joined with two blanks, not one.
  EXPECT_TRUE(Holds(Suggest("end.Start"), "end.  Start"));
  EXPECT_FALSE(Holds(Suggest("end.start"), "end.  start"));
}

TEST(SuggestionsGeneratorTest, StopsOneEntryPastTheMaximum) {
  // A maximum of 2 gives 3 entries: "the", "tea" and "ten" are enough to pass it. Zero is a case
  // of its own and gives nothing, not one entry.
  EXPECT_EQ(Suggest("teh", 2).size(), 3u);
  EXPECT_TRUE(Suggest("teh", 0).empty());
  EXPECT_TRUE(Suggest(std::string(251, 'a')).empty());
}

TEST(SuggestionsGeneratorTest, MixedCaseWordsAlsoGiveTheirCapitalisedForm) {
  TSuggestionsGenerator generator;
  std::vector<std::string> results;
  generator.GenerateCaseVariants("HeLLo", -1, InWords(), results);
  // "Hello" is not in kWords; "Hellos" is found by adding a letter to that capitalised form.
  EXPECT_EQ(results, std::vector<std::string>{"Hellos"});
}

TEST(SuggestionsGeneratorTest, LanguagesAddLettersAndSwedishDoesNotSplit) {
  TSuggestionsGenerator generator;
  const std::size_t usage = generator.UsageLetters().size();
  EXPECT_EQ(usage, 67u);
  EXPECT_EQ(generator.StartLetters().size(), 122u);
  generator.SetLanguage(1049);
  EXPECT_EQ(generator.UsageLetters().size(), usage + 8);
  generator.SetLanguage(1053);
  // The kinds are bit flags, and choosing Swedish (1053) clears the split bit and leaves the
  // others set.
  EXPECT_EQ(generator.SuggestionTypes(), TSuggestionsGenerator::kAllKinds & ~TSuggestionsGenerator::kSplit);
  // Kinds set by hand outlast a later change of language, so this call has to come before
  // SetLanguage for the check to mean anything.
  generator.SetSuggestionTypes(TSuggestionsGenerator::kDeletion);
  generator.SetLanguage(1033);
  EXPECT_EQ(generator.SuggestionTypes(), TSuggestionsGenerator::kDeletion);
}

}  // namespace suggestions_generator_test
}  // namespace spell
