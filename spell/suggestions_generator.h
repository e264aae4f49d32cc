// The edit-candidate generator of spelling suggestions: words one edit away (transposition,
// insertion, deletion, substitution) and splits into two words, each tested against the
// dictionaries through an acceptance callback, appended to the caller's list until it holds
// one entry more than the maximum.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace spell {

class TSuggestionsGenerator {
 public:
  // Sets is_word: whether the candidate is a word.
  using AcceptCallback = std::function<void(const std::string& candidate, bool& is_word)>;

  // Suggestion kinds.
  static constexpr int kInsertion = 1;
  static constexpr int kTransposition = 2;
  static constexpr int kDeletion = 4;
  static constexpr int kSubstitution = 8;
  static constexpr int kSplit = 16;
  static constexpr int kAllKinds = 31;
  // Longer words get no edit candidates.
  static constexpr std::size_t kMaxWordLength = 250;

  TSuggestionsGenerator();
  virtual ~TSuggestionsGenerator() = default;

  // A new language resets the kinds (while they are the default ones) and appends the
  // language's letters, which stay when the language changes again.
  virtual void SetLanguage(std::int32_t lcid);
  // The default kinds: all five, or all but splitting for Swedish.
  virtual void SetDefaultSuggestionTypes(bool use_defaults);
  virtual void SetSuggestionTypes(int kinds);
  // Max of -1 means 65535.
  virtual void Generate(const std::string& word, int max, const AcceptCallback& accept,
                        std::vector<std::string>& results);
  // The word, then one case variant of a mixed-case word.
  virtual void GenerateCaseVariants(const std::string& word, int max,
                                    const AcceptCallback& accept,
                                    std::vector<std::string>& results);

  int SuggestionTypes() const { return kinds_; }
  const std::string& UsageLetters() const { return usage_letters_; }
  const std::string& StartLetters() const { return start_letters_; }

 protected:
  virtual bool AddResult(const std::string& candidate);
  // True when the list is full and the run stops.
  virtual bool TryCandidate(const std::string& candidate);
  virtual bool TryInsertions();
  virtual bool TryTranspositions(std::size_t gap);
  virtual bool TryDeletions();
  virtual bool TrySubstitutions();
  virtual bool TrySplits();

 private:
  bool IsWord(const std::string& candidate) const;
  bool Full() const { return results_->size() > max_; }

  std::int32_t language_ = 0;
  std::string usage_letters_;
  std::string start_letters_;
  bool default_kinds_ = true;
  int kinds_ = kAllKinds;
  std::string word_;
  bool word_lower_case_ = false;
  std::string letters_;  // the usage letters of the running run
  std::vector<std::string>* results_ = nullptr;
  std::size_t max_ = 0;
  const AcceptCallback* accept_ = nullptr;
};

}  // namespace spell
