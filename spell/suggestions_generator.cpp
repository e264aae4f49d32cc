/*
 * Finds suggestions by making small edits to a misspelled word and keeping those that the caller's
 * callback accepts as words. Generate sets up the shared state (word, letters, limit, callback and
 * result list) and runs the enabled kinds of edit in turn. Each Try method passes its candidates
 * on for checking and returns true once the list is full, which ends the whole search. The Try
 * methods work only inside Generate, as the callback and list pointers are null outside it.
 */
#include "suggestions_generator.h"

#include <algorithm>

#include "ansi_text.h"
#include "language_ids.h"

namespace spell {
namespace {

// Bytes appended piece by piece: ranges of byte values and literal runs.
void AppendRange(std::string& bytes, int first, int last) {
  // The counter is an int because a char could not get past 0xFF to end the loop.
  for (int byte = first; byte <= last; ++byte) bytes += static_cast<char>(byte);
}

// The apostrophe, a-z, then the lower-case letters of the code pages.
std::string DefaultUsageLetters() {
  std::string letters = "'";
  AppendRange(letters, 'a', 'z');
  letters += "\xD7\xDE\xDF";
  AppendRange(letters, 0xE0, 0xFF);
  letters += "\xB8\xA8\xB9\xB3\xBF";
  return letters;
}

// The apostrophe, a-z, A-Z, then the letters of both cases of the code pages.
std::string DefaultStartLetters() {
  std::string letters = "'";
  AppendRange(letters, 'a', 'z');
  AppendRange(letters, 'A', 'Z');
  AppendRange(letters, 0xC0, 0xFF);
  letters += "\xB8\xA8\xB9\xB3\xBF";
  return letters;
}

// Letters of other code pages each language adds to both letter strings.
std::string LanguageExtras(std::int32_t lcid) {
  if (lcid == kLcidCzech) {
    return "\xE1\xE8\xEF\xE9\xEC\xED\xF2\xF3\xF8\x9A\x9D\xFA\xF9\xFD\x9E\xC1\xC8\xCF\xC9\xCC\xCD"
           "\xD2\xD3\xD8\x8A\x8D\xDA\xD9\xDD\x8E";
  }
  if ((lcid & 0xFF) == kPrimaryFrench) return "\x9C";
  if (lcid == kLcidRussian) return "\xB2\xA2\xB1\xA1\xBC\xAC\xB6\xA6";
  if (lcid == kLcidPolish) {
    return "\xB9\xE6\xEA\xB3\xB3\xF1\xF3\x9C\xBF\x9F\xA5\xC6\xCA\xA3\xD1\xD3\x8C\xAF\x8F";
  }
  return {};
}

// Characters without case pass both tests, so digits and apostrophes do not affect the answer.
bool IsLowerCase(const std::string& text) { return text == AnsiLower(text); }
bool IsUpperCase(const std::string& text) { return text == AnsiUpper(text); }

}  // namespace

TSuggestionsGenerator::TSuggestionsGenerator()
    : usage_letters_(DefaultUsageLetters()), start_letters_(DefaultStartLetters()) {}

// Setting the same language again does nothing, which keeps its letters from being appended a
// second time. Default kinds are worked out anew, since they depend on the language.
void TSuggestionsGenerator::SetLanguage(std::int32_t lcid) {
  if (lcid == language_) return;
  language_ = lcid;
  if (default_kinds_) SetDefaultSuggestionTypes(true);
  const std::string extras = LanguageExtras(lcid);
  usage_letters_ += extras;
  start_letters_ += extras;
}

void TSuggestionsGenerator::SetDefaultSuggestionTypes(bool use_defaults) {
  default_kinds_ = use_defaults;
  // Swedish goes without splits by default. Passing false keeps the current kinds but stops later
  // language changes from replacing them.
  if (use_defaults) kinds_ = language_ == kLcidSwedish ? kAllKinds & ~kSplit : kAllKinds;
}

void TSuggestionsGenerator::SetSuggestionTypes(int kinds) {
  kinds_ = kinds;
  default_kinds_ = false;
}

bool TSuggestionsGenerator::IsWord(const std::string& candidate) const {
  bool is_word = false;
  (*accept_)(candidate, is_word);
  return is_word;
}

bool TSuggestionsGenerator::AddResult(const std::string& candidate) {
  const auto match = std::find_if(results_->begin(), results_->end(), [&](const std::string& held) {
    return SameTextIgnoringCase(held, candidate);
  });
  if (match != results_->end() && *match == candidate) return false;
  results_->push_back(candidate);
  return true;
}

// True means stop, not accepted: it is returned when a further word turns up with the list already
// full. Candidates under two characters are skipped.
bool TSuggestionsGenerator::TryCandidate(const std::string& candidate) {
  if (candidate.size() < 2 || !IsWord(candidate)) return false;
  if (Full()) return true;
  // For a word typed in lower case, a capitalised candidate is dropped if its lower-case form is
  // also a word. From "he", "The" gives way to "the", while a name that exists only with a capital
  // is kept.
  if (word_lower_case_ && !IsLowerCase(candidate) && IsWord(AnsiLower(candidate))) return false;
  AddResult(candidate);
  return false;
}

// Inserts from the end of the word backwards. The place before the first character is left to the
// second loop, which uses start_letters_ so that capitals are tried there even for a lower-case
// word.
bool TSuggestionsGenerator::TryInsertions() {
  for (std::size_t p = word_.size() + 1; p >= 2; --p) {
    for (const char letter : letters_) {
      if (TryCandidate(std::string(word_).insert(p - 1, 1, letter))) return true;
    }
  }
  for (const char letter : start_letters_) {
    if (TryCandidate(letter + word_)) return true;
  }
  return false;
}

// Swaps two characters that lie gap apart: "teh" gives "the" with gap 1 and "het" with gap 2. The
// word must have at least gap + 2 characters, which also keeps the unsigned subtraction below from
// wrapping.
bool TSuggestionsGenerator::TryTranspositions(std::size_t gap) {
  if (gap + 1 >= word_.size()) return false;
  for (std::size_t p = word_.size() - gap; p >= 1; --p) {
    std::string candidate = word_;
    std::swap(candidate[p - 1], candidate[p - 1 + gap]);
    if (TryCandidate(candidate)) return true;
  }
  return false;
}

bool TSuggestionsGenerator::TryDeletions() {
  for (std::size_t p = word_.size(); p >= 1; --p) {
    if (TryCandidate(std::string(word_).erase(p - 1, 1))) return true;
  }
  return false;
}

// As with insertions, the first character is handled apart, with start_letters_.
bool TSuggestionsGenerator::TrySubstitutions() {
  for (std::size_t p = word_.size(); p >= 2; --p) {
    for (const char letter : letters_) {
      std::string candidate = word_;
      candidate[p - 1] = letter;
      if (TryCandidate(candidate)) return true;
    }
  }
  for (const char letter : start_letters_) {
    std::string candidate = word_;
    candidate[0] = letter;
    if (TryCandidate(candidate)) return true;
  }
  return false;
}

bool TSuggestionsGenerator::TrySplits() {
  const std::size_t length = word_.size();
  // Both parts need at least two characters: "ofthe" is tried as "of the" and "oft he". The test
  // for a length of 4 keeps shorter words out.
  for (std::size_t a = 2; length >= 4 && a + 2 <= length; ++a) {
    const std::string left = word_.substr(0, a);
    const std::string right = word_.substr(a);
    if (IsWord(left) && IsWord(right)) {
      if (Full()) return true;
      AddResult(left + " " + right);
    }
  }
  // "end.Start": a sentence end missing its blanks.
  const std::size_t period = word_.find('.');
  // Takes exactly one period, with text on both sides and no lower-case letter after it;
  // "end.Start" becomes "end.", two blanks and "Start".
  if (period != std::string::npos && period > 0 && period + 1 < length &&
      word_.find('.', period + 1) == std::string::npos) {
    const std::string after(1, word_[period + 1]);
    if (after == AnsiUpper(after) && IsWord(word_.substr(0, period)) &&
        IsWord(word_.substr(period + 1))) {
      if (Full()) return true;
      AddResult(word_.substr(0, period + 1) + "  " + word_.substr(period + 1));
    }
  }
  return false;
}

// Appends to results without clearing them. A max of -1 stands for 65535; a missing callback, an
// empty or overlong word, or any other max below 1 adds nothing.
void TSuggestionsGenerator::Generate(const std::string& word, int max, const AcceptCallback& accept,
                                     std::vector<std::string>& results) {
  if (max == -1) max = 65535;
  if (!accept || word.empty() || max <= 0 || word.size() > kMaxWordLength) return;
  word_ = word;
  word_lower_case_ = IsLowerCase(word);
  letters_ = word_lower_case_ ? usage_letters_ : start_letters_;
  results_ = &results;
  max_ = static_cast<std::size_t>(max);
  accept_ = &accept;
  // The order sets the ranking: results stay in the order found, and the chain stops at the first
  // step that reports a full list. Swaps of neighbours therefore come first and splits last.
  const bool full = ((kinds_ & kTransposition) && TryTranspositions(1)) ||
                    ((kinds_ & kInsertion) && TryInsertions()) ||
                    ((kinds_ & kDeletion) && TryDeletions()) ||
                    ((kinds_ & kSubstitution) && TrySubstitutions()) ||
                    ((kinds_ & kTransposition) && TryTranspositions(2)) ||
                    ((kinds_ & kSplit) && TrySplits());
  (void)full;
  results_ = nullptr;
  accept_ = nullptr;
}

// Tries the word as typed, then, for mixed case, once more with the case tidied: "hELLO" is
// searched as "hello" and "HeLLo" as "Hello". Both runs append to the same list.
void TSuggestionsGenerator::GenerateCaseVariants(const std::string& word, int max,
                                                 const AcceptCallback& accept,
                                                 std::vector<std::string>& results) {
  Generate(word, max, accept, results);
  if (word.empty() || IsUpperCase(word) || IsLowerCase(word)) return;
  const std::string first(1, word[0]);
  if (first != AnsiUpper(first)) {
    Generate(AnsiLower(word), max, accept, results);
  } else {
    Generate(first + AnsiLower(word.substr(1)), max, accept, results);
  }
}

}  // namespace spell
