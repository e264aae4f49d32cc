// The main window's handling of the docking panels' caption menus: of what the docking manager
// offers, only the "&Align" submenu stays.
#include "mainwindow/form/main_form.h"

namespace mainwindow {

void TMainForm::SetupDockMenus() {
  aqDockingManager.OnCaptionMenuCreate = [this](const std::string& panel, classlib::TMenuItem& menu) {
    if (panel == classlib::kDockGroupTree) {
      aqDockingControl_GroupTreePopupMenuCreate(menu);
    } else if (panel == classlib::kDockClipGrid) {
      aqDockingControl_ItemGriPopupMenuCreate(menu);
    } else if (panel == classlib::kDockClipPanel) {
      aqDockingControl_MemoPopupMenuCreate(menu);
    }
  };
}

void TMainForm::aqDockingControl_GroupTreePopupMenuCreate(classlib::TMenuItem& menu) {
  HideDockMenuItemsExcept(menu, classlib::TDockingManager::kAlignMenuTag);
}

void TMainForm::aqDockingControl_ItemGriPopupMenuCreate(classlib::TMenuItem& menu) {
  HideDockMenuItemsExcept(menu, classlib::TDockingManager::kAlignMenuTag);
}

void TMainForm::aqDockingControl_MemoPopupMenuCreate(classlib::TMenuItem& menu) {
  HideDockMenuItemsExcept(menu, classlib::TDockingManager::kAlignMenuTag);
}

void TMainForm::HideDockMenuItemsExcept(classlib::TMenuItem& menu, int keep_tag) {
  for (const auto& item : menu.Items()) {
    // The kept item's own sub-items are not walked: they stay as they are.
    if (item->Tag == keep_tag) continue;
    item->Visible = false;
    item->Enabled = false;
    HideDockMenuItemsExcept(*item, keep_tag);
  }
}

}  // namespace mainwindow
