/*
 * Turns a menu name into a modal show of an invisible form. ShowQuickPasteMenu stores the name and
 * the placement choice first, because PopupMenuPart and PopupAtMouse answer from those fields when
 * asked during the show.
 */
#include "mainwindow/quick_paste/quick_paste_form.h"

#include "platform/desktop/message_box.h"

namespace mainwindow {

TFormQuickPaste::TFormQuickPaste(classlib::TViewFactory* views, classlib::MessageLoop& loop)
    : classlib::TForm("FormQuickPaste", views, loop) {
  // The host itself is never seen: only its menu is.
  Placement.Width = 0;
  Placement.Height = 0;
}

classlib::TMenuItem* TFormQuickPaste::PopupMenuPart() {
  if (desired_menu_name_ == kQuickPopMenuName) return &QuickPopupMenu;
  if (desired_menu_name_ == kQuickPopChoicesMenuName) return &Choices.QuickPopupMenuMoreOptions;
  return nullptr;
}

void TFormQuickPaste::ShowQuickPasteMenu(bool reposition, const std::string& menu_name) {
  desired_menu_name_ = menu_name;
  at_mouse_ = reposition;
  // Checked before the modal show, so an unknown name neither opens the host nor raises the show
  // count.
  if (PopupMenuPart() == nullptr) {
    desktop::ShowMessageBox("INTERNAL ERROR: TFormQuickPaste::FormShow unknown desiredmenuname", "",
                            desktop::MessageBoxButtons::kOk);
    return;
  }
  ++show_count_;
  ShowModal();
}

}  // namespace mainwindow
