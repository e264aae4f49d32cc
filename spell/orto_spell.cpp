// The registry of watched memos and the settings pushed into them.
#include "orto_spell.h"

#include "platform/classlib/rich_memo.h"

namespace spell {

TOrtoSpell::~TOrtoSpell() {
  while (!entries_.empty()) UnregisterControl(*entries_.back().memo);
}

TOrtoSpell::Entry* TOrtoSpell::Find(const classlib::TRichMemo& memo) {
  for (Entry& entry : entries_) {
    if (entry.memo == &memo) return &entry;
  }
  return nullptr;
}

const TOrtoSpell::Entry* TOrtoSpell::Find(const classlib::TRichMemo& memo) const {
  return const_cast<TOrtoSpell*>(this)->Find(memo);
}

TOrtoLiveRichEdit& TOrtoSpell::RegisterControl(classlib::TRichMemo& memo) {
  if (Entry* entry = Find(memo)) return *entry->live;
  auto live = std::make_unique<TOrtoLiveRichEdit>(*this, memo);
  TOrtoLiveRichEdit& object = *live;
  memo.OnGetUnderlines = [&object](int first_line, int last_line, bool focused) {
    object.CheckLines(first_line, last_line, focused);
    std::vector<classlib::TTextUnderline> underlines;
    for (const TLiveError& error : object.Errors(first_line, last_line)) {
      underlines.push_back({error.start, error.length, object.LiveColor()});
    }
    return underlines;
  };
  object.OnInvalidate = [&memo] { memo.UnderlinesChanged(); };
  entries_.push_back({&memo, true, std::move(live)});
  ApplySettings();
  return object;
}

void TOrtoSpell::UnregisterControl(const classlib::TRichMemo& memo) {
  Entry* entry = Find(memo);
  if (entry == nullptr) return;
  entry->live->Memo().OnGetUnderlines = nullptr;
  entry->live->Memo().UnderlinesChanged();  // the underlines go
  std::erase_if(entries_, [&](const Entry& item) { return item.memo == &memo; });
}

bool TOrtoSpell::IsControlRegistered(const classlib::TRichMemo& memo) const {
  return Find(memo) != nullptr;
}

TOrtoLiveRichEdit* TOrtoSpell::SetControlAutomatic(const classlib::TRichMemo& memo,
                                                   bool automatic) {
  Entry* entry = Find(memo);
  if (entry == nullptr) return nullptr;
  entry->automatic = automatic;
  return entry->live.get();
}

TOrtoLiveRichEdit* TOrtoSpell::LiveEdit(const classlib::TRichMemo& memo) const {
  const Entry* entry = Find(memo);
  return entry != nullptr ? entry->live.get() : nullptr;
}

void TOrtoSpell::SetLiveSpellingEnabled(bool on) {
  live_spelling_enabled_ = on;
  ApplySettings();
}

void TOrtoSpell::SetLiveCorrectEnabled(bool on) {
  live_correct_enabled_ = on;
  ApplySettings();
}

void TOrtoSpell::SetLiveSpellingColor(TColor color) {
  live_spelling_color_ = color;
  ApplySettings();
}

void TOrtoSpell::SetExpansionChars(std::string chars) {
  expansion_chars_ = std::move(chars);
  ApplySettings();
}

// The configuration's soLiveSpelling and soLiveCorrect decide too: each object follows the
// configuration and hears of its changes itself.
void TOrtoSpell::ApplySettings() {
  for (Entry& entry : entries_) {
    if (!entry.automatic) continue;
    TOrtoLiveRichEdit& live = *entry.live;
    live.CorrectionTriggers = expansion_chars_;
    live.SetLiveColor(live_spelling_color_);
    live.SetLiveSpelling(live_spelling_enabled_);
    live.SetLiveCorrect(live_correct_enabled_);
  }
}

}  // namespace spell
