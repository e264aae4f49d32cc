// The suggestion popup menu of a flagged word as a model: which items, in which order, with
// which captions, tags and enabled states. A menu view shows the entries and reports the tag
// and caption of the item chosen; the tag is the popup result it stands for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "spell_texts.h"

namespace spell {

enum TSpellPopupOption {
  spCancel = 0,
  spDialog = 1,
  spAutoCorrect = 2,
  spChangeAll = 3,
  spAdd = 4,
  spIgnoreAll = 5,
  spIgnore = 6,
  spReplace = 7,
};

using TSpellPopupOptions = std::uint8_t;

constexpr TSpellPopupOptions PopupOptionBit(TSpellPopupOption option) {
  return static_cast<TSpellPopupOptions>(1u << static_cast<unsigned>(option));
}
constexpr bool HasPopupOption(TSpellPopupOptions options, TSpellPopupOption option) {
  return (options & PopupOptionBit(option)) != 0;
}

inline constexpr const char* kPopupSeparator = "-";
// The popup asks for this many suggestions.
inline constexpr int kPopupSuggestions = 5;

struct TSpellPopupEntry {
  std::string caption;  // kPopupSeparator for a separator
  int tag = 0;          // the popup result an item stands for; 0: not clickable
  bool enabled = true;
  std::vector<TSpellPopupEntry> children;  // the items of a sub-menu

  bool operator==(const TSpellPopupEntry&) const = default;
};

// The entries in menu order, each only when its option is asked for; the suggestions are the
// engine's (at most kPopupSuggestions). Add and Auto Correct need an active custom dictionary.
std::vector<TSpellPopupEntry> BuildPopupEntries(
    TSpellPopupOptions options, const std::vector<std::string>& suggestions,
    bool has_active_custom, const std::function<std::string(TSpellLanguageString)>& text);

}  // namespace spell
