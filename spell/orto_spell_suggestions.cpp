// Suggestions for a word that is not acceptable: the mapping dictionary's fixed answer, or the
// edit candidates followed by the close phonetic matches, scored by edit distance, re-ranked
// by the learning dictionary and put in order by an exchange sort.
#include <algorithm>

#include "ansi_text.h"
#include "edit_distance.h"
#include "orto_spell_base.h"

namespace spell {
namespace {

constexpr std::size_t kFewSuggestions = 20;

bool IsEnglishLanguage(std::int32_t lcid) { return (lcid & 0xFF) == 9; }

// Lower scores first; among equal scores the exchange keeps the order it gives (the
// generator's order survives only where it leaves it).
void ExchangeSort(std::vector<TScoredSuggestion>& list) {
  for (std::size_t j = 0; j + 1 < list.size(); ++j) {
    for (std::size_t d = j + 1; d < list.size(); ++d) {
      if (list[d].score < list[j].score) std::swap(list[j], list[d]);
    }
  }
}

}  // namespace

bool TOrtoSpellBase::SuggestionAcceptable(const std::string& candidate) {
  const std::string variant = ModifyCase(candidate);
  bool is_word = primary_only_
                     ? WordInMainDictionaries(candidate) || WordInMainDictionaries(variant)
                     : WordExists(candidate) || WordExists(variant);
  if (!is_word && possessive_) is_word = IsPossessiveWord(candidate);
  return is_word;
}

void TOrtoSpellBase::SwitchPhoneticsMap(std::int32_t lcid) {
  phonetics_map_->SetLanguage(lcid);
  if (OnAdjustPhoneticsMap) OnAdjustPhoneticsMap();
}

void TOrtoSpellBase::AddPhoneticSuggestions(const std::string& word,
                                            std::vector<std::string>& list) {
  TMainDictionary& first = *main_.front();
  const auto language = static_cast<std::int32_t>(first.Language());
  if (phonetics_map_->Language() != language) SwitchPhoneticsMap(language);
  first.PhoneticSuggestions(word, *phonetics_map_, list);
  if (IsEnglishLanguage(phonetics_map_->Language()) && list.size() < kFewSuggestions) {
    // Few English matches: the general rules search once more (the next call switches back).
    SwitchPhoneticsMap(0);
    first.PhoneticSuggestions(word, *phonetics_map_, list);
  }
}

void TOrtoSpellBase::GetSuggestionsMax(const std::string& word, int max,
                                       std::vector<TScoredSuggestion>& results) {
  EnsureConfigLoaded();
  std::string mapped;
  if (mapping_ && mapping_->GetAutoCorrect(word, mapped)) {
    results.push_back({mapped, 0});
    return;
  }
  std::vector<std::string> candidates;
  suggestions_generator_->GenerateCaseVariants(
      word, max,
      [this](const std::string& candidate, bool& is_word) {
        is_word = SuggestionAcceptable(candidate);
      },
      candidates);
  const std::size_t edit_count = candidates.size();
  if (phonetic_suggestions_ && !main_.empty()) AddPhoneticSuggestions(word, candidates);

  std::vector<TScoredSuggestion> scored;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const int score = EditDistance(word, candidates[i]);
    if (i >= edit_count && !phonetics_map_->WithinDistance(word, score)) continue;
    scored.push_back({candidates[i], score});
  }

  if (learning_) {
    std::string learned;
    if (learning_->GetAutoCorrect(word, learned)) {
      const auto match = std::find_if(scored.begin(), scored.end(), [&](const auto& entry) {
        return SameTextIgnoringCase(entry.word, learned);
      });
      if (match != scored.end() && match->word == learned) {
        match->score = 0;
      } else if (WordAcceptable(learned)) {
        scored.insert(scored.begin(), {learned, 0});
      }
    }
    for (TScoredSuggestion& entry : scored) {
      entry.score = 2 * entry.score - (learning_->IsIgnored(entry.word) ? 1 : 0);
    }
  }

  ExchangeSort(scored);
  if (max >= 0 && scored.size() > static_cast<std::size_t>(max)) {
    scored.resize(static_cast<std::size_t>(max));
  }
  results.insert(results.end(), scored.begin(), scored.end());
}

std::vector<std::string> TOrtoSpellBase::GetSuggestions(const std::string& word) {
  std::vector<TScoredSuggestion> scored;
  GetSuggestionsMax(word, max_suggestions_, scored);
  std::vector<std::string> words;
  for (const TScoredSuggestion& entry : scored) words.push_back(entry.word);
  return words;
}

}  // namespace spell
