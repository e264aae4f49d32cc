// TOrtoSpell, the spell component with spelling as the user types: a registry of watched memos,
// each with its live-spelling object, into which the component pushes its live settings
// whenever a setting or the spelling configuration changes. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "orto_live_rich_edit.h"
#include "orto_spell_dialogs.h"
#include "paint_suspension.h"

namespace spell {

// A rich edit draws typed characters through its own paint; a plain edit draws them itself, so
// its underlines are repainted by the live object and stop for a while when painting is slow.
enum class TLiveControlKind { kRichEdit, kPlainEdit };

class TOrtoSpell : public TOrtoSpellDialogs {
 public:
  using TOrtoSpellDialogs::TOrtoSpellDialogs;
  ~TOrtoSpell() override;

  // Watches the memo (nothing when it is watched already); the memo must stay until it is
  // unregistered or the component goes. Returns its live-spelling object.
  TOrtoLiveRichEdit& RegisterControl(classlib::TRichMemo& memo,
                                     TLiveControlKind kind = TLiveControlKind::kRichEdit);
  void UnregisterControl(const classlib::TRichMemo& memo);
  bool IsControlRegistered(const classlib::TRichMemo& memo) const;
  // With automatic off the component no longer pushes its settings into that memo's object.
  // Null for a memo that is not watched.
  TOrtoLiveRichEdit* SetControlAutomatic(const classlib::TRichMemo& memo, bool automatic);
  TOrtoLiveRichEdit* LiveEdit(const classlib::TRichMemo& memo) const;

  // Master switches and colour; each pushes the settings.
  bool LiveSpellingEnabled() const { return live_spelling_enabled_; }
  void SetLiveSpellingEnabled(bool on);
  bool LiveCorrectEnabled() const { return live_correct_enabled_; }
  void SetLiveCorrectEnabled(bool on);
  TColor LiveSpellingColor() const { return live_spelling_color_; }
  void SetLiveSpellingColor(TColor color);
  void SetExpansionChars(std::string chars);
  // When slow paints suspend the underlines of plain edits.
  const TLiveTiming& Timing() const { return timing_; }
  void SetTiming(const TLiveTiming& timing);
  // The suspension of a watched plain edit; null for a rich edit or a memo not watched.
  const TPaintSuspension* Suspension(const classlib::TRichMemo& memo) const;
  void ApplySettings();

 private:
  struct Entry {
    const classlib::TRichMemo* memo;
    bool automatic = true;
    std::unique_ptr<TOrtoLiveRichEdit> live;
    std::unique_ptr<TPaintSuspension> suspension;  // plain edits only
  };
  void ConnectInput(Entry& entry, classlib::TRichMemo& memo);
  Entry* Find(const classlib::TRichMemo& memo);
  const Entry* Find(const classlib::TRichMemo& memo) const;

  std::vector<Entry> entries_;
  bool live_spelling_enabled_ = true;
  bool live_correct_enabled_ = true;
  TColor live_spelling_color_ = 0x0000FF;  // red
  std::string expansion_chars_ = std::string(" .,;:\t");
  TLiveTiming timing_;
};

}  // namespace spell
