// Word checking: the case variant, the dictionary lookups, acceptance (case forms,
// possessives, numbers, one-character words, ignore rules), automatic replacement and learning.
#include "ansi_text.h"
#include "orto_spell_base.h"
#include "platform/classlib/float_text.h"

namespace spell {
namespace {

// Decides whether a word passes and what replaces it if it does not. CheckWord asks WordAcceptable
// first, which tries the word as written, then its ModifyCase variant, then the looser rules.
// FindReplacement runs for a word that failed, or for every word when use_auto_correct_first_ is
// set. The lookups share the main, custom and internal dictionaries, and LearnReplacement feeds
// the learning dictionary that FindReplacement later reads.
constexpr char kRightSingleQuote = '\x92';  // Windows-1252

// Only the low byte is compared, so US English 0x0409 and UK English 0x0809 both give 9.
bool IsEnglish(const TMainDictionary& dictionary) { return (dictionary.Language() & 0xFF) == 9; }

// A letter has two case forms.
bool IsCasedLetter(char c) {
  const std::string one(1, c);
  return AnsiLower(one) != AnsiUpper(one);
}

}  // namespace

std::string TOrtoSpellBase::ModifyCase(const std::string& word) const {
  if (word.empty()) return word;
  const auto lower_first = [&] { return AnsiLower(word.substr(0, 1)) + word.substr(1); };
  switch (allowed_cases_) {
    case cmNone:
      return word;
    case cmInitialCaps:
      return lower_first();
    case cmInitialCapsOrUpcase:
      // "PARIS" becomes "paris" here, while cmInitialCaps would turn it into "pARIS", which a
      // dictionary is unlikely to hold.
      return word == AnsiUpper(word) ? AnsiLower(word) : lower_first();
    case cmAnyCase:
      return AnsiLower(word);
    case cmCustom: {
      std::string variant = word;
      if (OnCaseModification) OnCaseModification(variant);
      return variant;
    }
  }
  return word;
}

bool TOrtoSpellBase::WordInMainDictionaries(const std::string& word) {
  EnsureConfigLoaded();
  for (const auto& dictionary : main_) {
    if (dictionary->IsWord(word)) {
      // Only the first dictionary that knows the word is told, so the order of main_ decides which
      // one.
      dictionary->WordFound();
      return true;
    }
  }
  return false;
}

bool TOrtoSpellBase::WordExists(const std::string& word) {
  if (WordInMainDictionaries(word)) return true;
  if (active_custom_ && active_custom_->IsIgnored(word)) return true;
  for (const auto& dictionary : custom_) {
    if (dictionary->IsIgnored(word)) return true;
  }
  for (const auto& dictionary : msword_) {
    if (dictionary->IsIgnored(word)) return true;
  }
  return internal_dictionary_->IsIgnored(word);
}

bool TOrtoSpellBase::WordExcluded(const std::string& word) {
  EnsureConfigLoaded();
  if (active_custom_ && active_custom_->IsExcluded(word)) return true;
  for (const auto& dictionary : custom_) {
    if (dictionary->IsExcluded(word)) return true;
  }
  std::string replacement;
  // An entry in the mapping dictionary makes a word excluded; the replacement text itself is not
  // needed here.
  return mapping_ && mapping_->GetAutoCorrect(word, replacement);
}

bool TOrtoSpellBase::WordAcceptable(const std::string& word) {
  // A word that is found but excluded is refused at once and does not reach the possessive, number
  // or one-character rules.
  if (WordExists(word)) return !(use_exclude_words_ && WordExcluded(word));
  const std::string variant = ModifyCase(word);
  if (WordExists(variant)) return !(use_exclude_words_ && WordExcluded(variant));
  if (possessive_ && IsPossessiveWord(word)) return true;
  // The class library's reader: the format settings' decimal separator, no "inf", no hex.
  double number = 0;
  if (!word.empty() && classlib::TryStrToFloat(word, number)) return true;
  if (word.size() == 1) return true;
  return PostCheckIgnore(word, nullptr);
}

bool TOrtoSpellBase::IsPossessiveWord(const std::string& word) {
  if (word.size() < 2) return false;
  const std::string ending = word.substr(word.size() - 2);
  if ((ending[0] != '\'' && ending[0] != kRightSingleQuote) ||
      (ending[1] != 's' && ending[1] != 'S')) {
    return false;
  }
  // The ending must occur once only: in "it's's" it is first found at 2, not at 4, so the word is
  // refused.
  if (word.find(ending) != word.size() - 2) return false;
  const std::string stem = word.substr(0, word.size() - 2);
  const std::string variant = ModifyCase(stem);
  bool found = false;
  for (const auto& dictionary : main_) {
    if (IsEnglish(*dictionary) && (dictionary->IsWord(variant) || dictionary->IsWord(stem))) {
      found = true;
    }
  }
  return found;
}

// Sources are tried in a fixed order and the first hit wins, so the active custom dictionary
// overrides the internal one, and both override the other custom dictionaries.
bool TOrtoSpellBase::FindReplacement(const std::string& word, std::string& replacement) {
  EnsureConfigLoaded();
  if (active_custom_ && active_custom_->GetAutoCorrect(word, replacement)) return true;
  if (internal_dictionary_->GetAutoCorrect(word, replacement)) return true;
  for (const auto& dictionary : custom_) {
    if (dictionary->GetAutoCorrect(word, replacement)) return true;
  }
  if (mapping_auto_replace_ && mapping_ && mapping_->GetAutoCorrect(word, replacement)) {
    return true;
  }
  if (suggestions_auto_replace_ && learning_ && learning_->GetAutoCorrect(word, replacement)) {
    if (WordAcceptable(replacement)) return true;
    // Drops the refused text so that a false return does not leave it in the output.
    replacement.clear();
  }
  if (dual_caps_ && word.size() > 2) {
    const std::string tail = word.substr(2);
    const std::string head = word.substr(0, 2);
    // "THe" splits into "TH" and "e" and becomes "The"; "THE" fails because its tail is not lower
    // case.
    if (tail == AnsiLower(tail) && head == AnsiUpper(head)) {
      std::string candidate = word;
      candidate[1] = AnsiLower(word.substr(1, 1))[0];
      // Digits pass the comparisons above because they have no case, so "1Ab" would otherwise be
      // tried as "1ab".
      if (candidate != word && IsCasedLetter(word[0]) && IsCasedLetter(word[1]) &&
          WordAcceptable(candidate)) {
        replacement = candidate;
        return true;
      }
    }
  }
  return false;
}

bool TOrtoSpellBase::CheckWord(TControlParser* control, const std::string& word,
                               std::string& replacement) {
  TWordCheckType check_type = wcDenied;
  if (WordAcceptable(word)) {
    // A word accepted through its case variant can still be excluded in the form it was written.
    check_type = use_exclude_words_ && WordExcluded(word) ? wcExcluded : wcAccepted;
  }
  if ((check_type != wcAccepted || use_auto_correct_first_) &&
      FindReplacement(word, replacement)) {
    check_type = wcCorrected;
  }
  DoWordCheck(control, word, check_type, replacement);
  if (check_type != wcCorrected) replacement.clear();
  // A corrected word also returns false; the caller tells it from a denied one by the filled
  // replacement.
  return check_type == wcAccepted;
}

void TOrtoSpellBase::LearnReplacement(const std::string& word, const std::string& replacement) {
  if (!learning_) return;
  learning_->AddAutoCorrect(word, replacement);
  // The ignore mark makes GetSuggestionsMax rank this word higher: at distance 2 it scores 2*2-1 =
  // 3, ahead of unmarked words at distance 2 (4) but behind those at distance 1 (2).
  learning_->AddIgnore(replacement);
}

}  // namespace spell
