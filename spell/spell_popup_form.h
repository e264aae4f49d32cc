// TSpellPopupForm, the invisible host of a flagged word's suggestion popup: its modal show is
// the entries' menu popped up at a screen point, and it gives back the tag and caption of the
// item chosen (tag 0 when the menu closed without a choice). GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/classlib/form.h"
#include "platform/classlib/menu.h"
#include "spell_popup_menu.h"

namespace spell {

class TSpellPopupForm : public classlib::TForm {
 public:
  explicit TSpellPopupForm(classlib::TViewFactory* views,
                           classlib::MessageLoop& loop = classlib::MainLoop());

  // Fills the menu from the entries and shows it modally at (x, y).
  void Popup(const std::vector<TSpellPopupEntry>& entries, int x, int y, int& action,
             std::string& chosen);

  classlib::TMenu PopupMenu{"SpellPopupMenu", ""};
  classlib::TMenuItem* PopupMenuPart() override { return &PopupMenu; }

 private:
  void AddEntries(classlib::TMenuItem& parent, const std::vector<TSpellPopupEntry>& entries);

  int action_ = 0;
  std::string chosen_;
  int items_ = 0;
};

}  // namespace spell
