// TMainForm's "Inline Spelling Toggle" on the clip memo's toolbar: the spelling configuration's
// live-spelling option, switched, saved at once and shown as the item's check. The memo's
// live-spelling object follows the configuration, so the underlines come and go at once.
#include "mainwindow/form/main_form.h"
#include "spell/orto_spell.h"

namespace mainwindow {
namespace {

constexpr char kInlineSpellToggleItem[] = "TBXItemInlineSpellToggle";

}  // namespace

void TMainForm::SetupInlineSpellToggle() {
  if (TBXToolbarClipMemo.Find(kInlineSpellToggleItem) == nullptr) {
    // Checkable; its check is set from the configuration after every click.
    TBXToolbarClipMemo.Add(kInlineSpellToggleItem, "Inline Spelling Toggle",
                           [this] { TBXItemInlineSpellToggleClick(); })
        .AutoCheck = true;
  }
  OrtoSpell->OnConfigChanged = [this] { OrtoSpellConfigChanged(); };
  UpdateInlineSpellToggle();
}

bool TMainForm::IsLiveSpellingOn() {
  return OrtoSpell != nullptr &&
         spell::HasOption(OrtoSpell->Config().GetOptions(), spell::soLiveSpelling);
}

void TMainForm::TBXItemInlineSpellToggleClick() {
  if (OrtoSpell == nullptr) return;
  spell::TOrtoConfig& config = OrtoSpell->Config();
  config.SetOptions(config.GetOptions() ^ spell::OptionBit(spell::soLiveSpelling));
  config.Save();
  UpdateInlineSpellToggle();
}

void TMainForm::UpdateInlineSpellToggle() {
  classlib::TMenuItem* item = TBXToolbarClipMemo.Find(kInlineSpellToggleItem);
  if (item == nullptr) return;
  item->Checked = IsLiveSpellingOn();
  ClipPanel.Changed();
}

}  // namespace mainwindow
