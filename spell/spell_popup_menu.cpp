/*
 * Builds the popup menu for a flagged word as plain data, without touching a view. The options
 * decide which items appear, and the suggestions fill both the top level and the sub-menus. Every
 * item made from a suggestion carries the tag of its action, so the same word can stand for
 * replace, change all or auto-correct.
 */
#include "spell_popup_menu.h"

namespace spell {
namespace {

TSpellPopupEntry Separator() { return {kPopupSeparator, 0, true, {}}; }

std::vector<TSpellPopupEntry> SuggestionItems(const std::vector<std::string>& suggestions,
                                              TSpellPopupOption tag) {
  std::vector<TSpellPopupEntry> items;
  for (const std::string& suggestion : suggestions) items.push_back({suggestion, tag, true, {}});
  return items;
}

}  // namespace

std::vector<TSpellPopupEntry> BuildPopupEntries(
    TSpellPopupOptions options, const std::vector<std::string>& suggestions,
    bool has_active_custom, const std::function<std::string(TSpellLanguageString)>& text) {
  std::vector<TSpellPopupEntry> entries;
  const bool has_suggestions = !suggestions.empty();
  if (HasPopupOption(options, spReplace)) {
    if (has_suggestions) {
      entries = SuggestionItems(suggestions, spReplace);
    } else {
      // Tag 0 and disabled: the row only tells the user that nothing was found.
      entries.push_back({text(lsMnNoSuggestions), 0, false, {}});
    }
    entries.push_back(Separator());
  }
  if (HasPopupOption(options, spIgnore)) entries.push_back({text(lsMnIgnore), spIgnore, true, {}});
  if (HasPopupOption(options, spIgnoreAll)) {
    entries.push_back({text(lsMnIgnoreAll), spIgnoreAll, true, {}});
  }
  // Without an active custom dictionary Add stays visible but disabled, whereas Auto Correct is
  // left out.
  if (HasPopupOption(options, spAdd)) {
    entries.push_back({text(lsMnAdd), spAdd, has_active_custom, {}});
  }
  entries.push_back(Separator());
  if (HasPopupOption(options, spChangeAll) && has_suggestions) {
    // The parent has tag 0 because only its children can be chosen.
    entries.push_back({text(lsMnChangeAll), 0, true, SuggestionItems(suggestions, spChangeAll)});
  }
  if (HasPopupOption(options, spAutoCorrect) && has_suggestions && has_active_custom) {
    entries.push_back(
        {text(lsMnAutoCorrect), 0, true, SuggestionItems(suggestions, spAutoCorrect)});
  }
  if (HasPopupOption(options, spDialog)) entries.push_back({text(lsMnSpelling), spDialog, true, {}});
  return entries;
}

}  // namespace spell
