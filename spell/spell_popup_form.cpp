/*
 * Turns a list of popup entries into a modal menu and hands back what was picked. Popup clears the
 * last run's state, builds the items and blocks in ShowModal; an item's click handler stores its
 * tag and caption, which Popup then copies out.
 */
#include "spell_popup_form.h"

namespace spell {

TSpellPopupForm::TSpellPopupForm(classlib::TViewFactory* views, classlib::MessageLoop& loop)
    : TForm("TSpellPopupForm", views, loop) {}

void TSpellPopupForm::Popup(const std::vector<TSpellPopupEntry>& entries, int x, int y,
                            int& action, std::string& chosen) {
  PopupMenu.Clear();
  items_ = 0;
  action_ = 0;
  chosen_.clear();
  AddEntries(PopupMenu, entries);
  Placement.Left = x;
  Placement.Top = y;
  ShowModal();
  action = action_;
  chosen = chosen_;
}

void TSpellPopupForm::AddEntries(classlib::TMenuItem& parent,
                                 const std::vector<TSpellPopupEntry>& entries) {
  for (const TSpellPopupEntry& entry : entries) {
    // Item names only tell the menu's items apart.
    classlib::TMenuItem& item =
        parent.Add("SpellPopupItem" + std::to_string(++items_), entry.caption);
    item.Tag = entry.tag;
    item.Enabled = entry.enabled;
    if (!entry.children.empty()) {
      AddEntries(item, entry.children);
    } else if (entry.tag != 0) {
      // Tag and caption are captured by value, so the handler holds no reference into the caller's
      // entries. Sub-menu parents and items with tag 0 get no handler.
      item.OnClick = [this, tag = entry.tag, caption = entry.caption] {
        action_ = tag;
        chosen_ = caption;
        ModalResult = classlib::mrOk;
      };
    }
  }
}

}  // namespace spell
