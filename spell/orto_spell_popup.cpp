// The suggestion popup menu of a flagged word: its entries, the result of the item chosen and
// what the engine stores for it. The caller replaces the text (Replace, Change All,
// Auto Correct) or opens the dialog.
#include "orto_spell_base.h"

namespace spell {

// Builds the menu entries for a flagged word and carries out the pick. ShowPopupMenu gets its
// entries from PopupEntries, hands them to OnPopupDoMenu and maps the action that comes back to a
// result. It reports that to OnPopupResult before the second switch updates the dictionaries, and
// fires the result listeners last. The word parameter doubles as output: for the replacing actions
// it carries the chosen text back to the caller.
std::vector<TSpellPopupEntry> TOrtoSpellBase::PopupEntries(const std::string& word,
                                                           TSpellPopupOptions options) {
  EnsureConfigLoaded();
  std::vector<std::string> suggestions;
  if (HasPopupOption(options, spReplace) || HasPopupOption(options, spChangeAll) ||
      HasPopupOption(options, spAutoCorrect)) {
    std::vector<TScoredSuggestion> scored;
    GetSuggestionsMax(word, kPopupSuggestions, scored);
    for (const TScoredSuggestion& entry : scored) suggestions.push_back(entry.word);
  }
  return BuildPopupEntries(options, suggestions, active_custom_ != nullptr,
                           [this](TSpellLanguageString number) { return GetString(number); });
}

TSpellPopupOption TOrtoSpellBase::ShowPopupMenu(TSpellPopupOptions options, std::string& word,
                                                int x, int y) {
  // An empty word or a menu still open gives spCancel without calling a handler or listener. The
  // flag stays set until return, so a handler that asks for another menu is turned away too.
  if (word.empty() || popup_showing_) return spCancel;
  popup_showing_ = true;
  // Cleared on every way out, an exception from the menu view included.
  struct ShowingMark {
    bool& showing;
    ~ShowingMark() { showing = false; }
  } mark{popup_showing_};

  // Kept because word is overwritten with the chosen text, while the dictionaries need the flagged
  // word as their key.
  const std::string original = word;
  const std::vector<TSpellPopupEntry> entries = PopupEntries(word, options);
  int action = spCancel;
  std::string chosen;
  if (OnPopupDoMenu) OnPopupDoMenu(entries, x, y, action, chosen);

  TSpellPopupOption result = spCancel;
  switch (action) {
    case spDialog:
    case spIgnoreAll:
    case spIgnore:
      result = static_cast<TSpellPopupOption>(action);
      break;
    case spAutoCorrect:
      if (!active_custom_) break;
      active_custom_->AddAutoCorrect(original, chosen);
      LearnReplacement(original, chosen);
      result = spAutoCorrect;
      word = chosen;
      break;
    case spAdd:
      if (active_custom_) result = spAdd;
      break;
    case spChangeAll:
    case spReplace:
      result = static_cast<TSpellPopupOption>(action);
      word = chosen;
      break;
    default:
      break;
  }
  if (OnPopupResult) OnPopupResult(original, word, result);

  switch (result) {
    case spAutoCorrect:
      if (active_custom_) {
        active_custom_->AddAutoCorrect(original, word);
        LearnReplacement(original, word);
      }
      break;
    case spChangeAll:
      // FindReplacement looks in this dictionary as well, so later occurrences of the word get the
      // same replacement.
      internal_dictionary_->AddAutoCorrect(original, word);
      LearnReplacement(original, word);
      break;
    case spAdd:
      if (active_custom_) active_custom_->AddIgnore(word);
      break;
    case spIgnoreAll:
      internal_dictionary_->AddIgnore(word);
      break;
    case spReplace:
      LearnReplacement(original, word);
      break;
    default:
      break;
  }
  popup_result_listeners.result = result;
  popup_result_listeners.Fire(this);
  return result;
}

}  // namespace spell
