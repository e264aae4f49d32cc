// The registry of watched memos and the settings pushed into them.
#include "orto_spell.h"

#include "platform/classlib/rich_memo.h"

namespace spell {

// The entries are unregistered one by one instead of being left to the vector, because each memo
// holds callbacks with raw pointers into its entry's objects. UnregisterControl erases the entry
// it is given, so the loop shrinks the list until it is empty.
TOrtoSpell::~TOrtoSpell() {
  while (!entries_.empty()) UnregisterControl(*entries_.back().memo);
}

// The result points into entries_, so it is good only until the next registration or removal,
// which may move the entries.
TOrtoSpell::Entry* TOrtoSpell::Find(const classlib::TRichMemo& memo) {
  for (Entry& entry : entries_) {
    if (entry.memo == &memo) return &entry;
  }
  return nullptr;
}

const TOrtoSpell::Entry* TOrtoSpell::Find(const classlib::TRichMemo& memo) const {
  // The cast is sound because the other overload only reads the list.
  return const_cast<TOrtoSpell*>(this)->Find(memo);
}

// A second registration returns the existing object and disregards kind, so a memo must be
// unregistered before it can change from one kind to the other.
TOrtoLiveRichEdit& TOrtoSpell::RegisterControl(classlib::TRichMemo& memo, TLiveControlKind kind) {
  if (Entry* entry = Find(memo)) return *entry->live;
  Entry entry{&memo, true, std::make_unique<TOrtoLiveRichEdit>(*this, memo), nullptr};
  if (kind == TLiveControlKind::kPlainEdit) {
    entry.suspension = std::make_unique<TPaintSuspension>(Loop());
    entry.suspension->OnResume = [&memo] { memo.UnderlinesChanged(); };
  }
  // The callbacks capture the heap objects behind the entry's pointers, not the entry itself. They
  // therefore stay valid when the entry is moved into the vector below and when the vector grows.
  ConnectInput(entry, memo);
  entry.live->OnInvalidate = [&memo] { memo.UnderlinesChanged(); };
  TOrtoLiveRichEdit& object = *entry.live;
  entries_.push_back(std::move(entry));
  // This must follow the push_back, since ApplySettings walks entries_ and would otherwise miss
  // the new memo. The other automatic memos receive the same values again.
  ApplySettings();
  return object;
}

// The memo's paints ask for the underlines of the lines shown; its keys drive the correction
// after a separator, and a plain edit's keys, clicks and paint times its suspension.
void TOrtoSpell::ConnectInput(Entry& entry, classlib::TRichMemo& memo) {
  TOrtoLiveRichEdit& object = *entry.live;
  TPaintSuspension* suspension = entry.suspension.get();
  memo.OnGetUnderlines = [&object, suspension](int first_line, int last_line, bool focused) {
    std::vector<classlib::TTextUnderline> underlines;
    // Returning before CheckAndGetErrors saves the checking as well as the drawing while the
    // suspension lasts.
    if (suspension != nullptr && suspension->Suspended()) return underlines;
    for (const TLiveError& error : object.CheckAndGetErrors(first_line, last_line, focused)) {
      underlines.push_back({error.start, error.length, object.LiveColor()});
    }
    return underlines;
  };
  classlib::TRichMemo::TInputHooks& input = memo.LiveInput;
  input.KeyPress = [&object](char typed) { object.KeyTyped(typed); };
  input.KeyUp = [&object, &memo, suspension] {
    // The correction runs first, because it may change the text; the selection length passed on
    // below is then the one after the replacement.
    object.KeyReleased();
    if (suspension != nullptr) suspension->SelectionChanged(memo.SelLength());
  };
  input.ContextMenu = [&object](int position, int screen_x, int screen_y) {
    return object.ContextMenu(position, screen_x, screen_y);
  };
  // From here on the callbacks use the suspension without a test for null, so a rich edit must
  // leave first and keeps these hooks empty.
  if (suspension == nullptr) return;
  input.KeyDown = [suspension] { suspension->KeyDown(); };
  input.MouseUp = [suspension] { suspension->EndSoon(); };
  input.FocusChanged = [suspension] { suspension->EndSoon(); };
  input.Painted = [suspension](std::uint32_t elapsed_ms) { suspension->PaintTook(elapsed_ms); };
}

// The parameter is const, so the memo to change is taken from the live object. The callbacks are
// cleared before the repaint is asked for, so it finds no underlines, and before the erase, which
// destroys the objects they point to.
void TOrtoSpell::UnregisterControl(const classlib::TRichMemo& memo) {
  Entry* entry = Find(memo);
  if (entry == nullptr) return;
  classlib::TRichMemo& watched = entry->live->Memo();
  watched.OnGetUnderlines = nullptr;
  watched.LiveInput = {};
  watched.UnderlinesChanged();  // the underlines go
  std::erase_if(entries_, [&](const Entry& item) { return item.memo == &memo; });
}

bool TOrtoSpell::IsControlRegistered(const classlib::TRichMemo& memo) const {
  return Find(memo) != nullptr;
}

TOrtoLiveRichEdit* TOrtoSpell::SetControlAutomatic(const classlib::TRichMemo& memo,
                                                   bool automatic) {
  Entry* entry = Find(memo);
  if (entry == nullptr) return nullptr;
  // Switching automatic back on pushes nothing by itself; the object gets the component's values
  // with the next ApplySettings.
  entry->automatic = automatic;
  return entry->live.get();
}

TOrtoLiveRichEdit* TOrtoSpell::LiveEdit(const classlib::TRichMemo& memo) const {
  const Entry* entry = Find(memo);
  return entry != nullptr ? entry->live.get() : nullptr;
}

void TOrtoSpell::SetLiveSpellingEnabled(bool on) {
  // The value is stored even with no memo watched, and one registered later receives it through
  // ApplySettings.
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

void TOrtoSpell::SetTiming(const TLiveTiming& timing) {
  timing_ = timing;
  ApplySettings();
}

const TPaintSuspension* TOrtoSpell::Suspension(const classlib::TRichMemo& memo) const {
  const Entry* entry = Find(memo);
  return entry != nullptr ? entry->suspension.get() : nullptr;
}

void TOrtoSpell::SetExpansionChars(std::string chars) {
  expansion_chars_ = std::move(chars);
  ApplySettings();
}

// The configuration's soLiveSpelling and soLiveCorrect decide too: each object follows the
// configuration and hears of its changes itself.
void TOrtoSpell::ApplySettings() {
  for (Entry& entry : entries_) {
    // A skipped entry keeps the values it was last given, its suspension's timing included.
    if (!entry.automatic) continue;
    TOrtoLiveRichEdit& live = *entry.live;
    live.CorrectionTriggers = expansion_chars_;
    live.SetLiveColor(live_spelling_color_);
    live.SetLiveSpelling(live_spelling_enabled_);
    live.SetLiveCorrect(live_correct_enabled_);
    if (entry.suspension) entry.suspension->Timing = timing_;
  }
}

}  // namespace spell
