// TFormQuickPaste, the invisible host of the quick-paste menus: its modal show is the popup of
// the menu it was asked for ("quickpop": the quick-paste menu, "quickpopmorechioces": the
// per-clip choices) at the mouse or at the place remembered from the last such show, and it
// returns once the chosen item's handler has run. GUI thread only.
#pragma once

#include <string>

#include "mainwindow/quick_paste/quick_paste_choices.h"
#include "platform/classlib/form.h"
#include "platform/classlib/menu.h"

namespace mainwindow {

inline constexpr char kQuickPopMenuName[] = "quickpop";
inline constexpr char kQuickPopChoicesMenuName[] = "quickpopmorechioces";

class TFormQuickPaste : public classlib::TForm {
 public:
  TFormQuickPaste(classlib::TViewFactory* views, classlib::MessageLoop& loop);

  classlib::TMenu QuickPopupMenu{"QuickPopupMenu", ""};
  TQuickPasteChoicesMenu Choices;

  // Stores the name and shows the host modally: with reposition at the mouse (the place is
  // remembered by the view in Placement), else at the remembered place. An unknown name shows
  // the internal-error message and no menu.
  void ShowQuickPasteMenu(bool reposition, const std::string& menu_name);
  const std::string& DesiredMenuName() const { return desired_menu_name_; }
  // How many times a menu was shown (for tests of the popup loop).
  int ShowCount() const { return show_count_; }

  classlib::TMenuItem* PopupMenuPart() override;
  bool PopupAtMouse() const override { return at_mouse_; }

 private:
  std::string desired_menu_name_;
  bool at_mouse_ = true;
  int show_count_ = 0;
};

}  // namespace mainwindow
