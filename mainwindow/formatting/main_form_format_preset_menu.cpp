// The main window's "&Modify Format/Case " submenu: one item per formatting preset of the last
// scan, newest scan entry on top, each applying its preset to the clip memo.
#include "mainwindow/form/main_form.h"

namespace mainwindow {

classlib::TMenuItem& TMainForm::ModifyFormatCaseItem() {
  classlib::TMenuItem* edit = MainMenuToolbar.Find("TBXSubmenuItemEditClip");
  classlib::TMenuItem& parent = edit != nullptr ? *edit : MainMenuToolbar;
  if (classlib::TMenuItem* item = parent.Find("ModifyFormatCaseItem")) return *item;
  classlib::TMenuItem& item = parent.Add("ModifyFormatCaseItem", "&Modify Format/Case ");
  item.Submenu = true;
  return item;
}

void TMainForm::FillModifyFormatCaseMenu() {
  classlib::TMenuItem& menu = ModifyFormatCaseItem();
  while (!menu.Items().empty()) menu.RemoveAt(0);
  for (int i = 0; i < FormattingPresetScan.getEntryCount(); ++i) {
    const ConfigEntry& entry = FormattingPresetScan.getEntry(i);
    if (entry.isDuplicateName()) continue;
    classlib::TMenuItem& item = menu.Insert(0, "FormatPreset_" + std::to_string(i),
                                            entry.getDisplayName());
    item.Tag = i;
    item.OnClick = [this, i] { Item_RunFormattingPresetClick(i); };
  }
  menu.Add("FormatPresetSeparator", "-").Tag = -1;
}

void TMainForm::Item_RunFormattingPresetClick(int tag) {
  if (tag < 0 || tag >= FormattingPresetScan.getEntryCount()) return;
  ApplyFormattingPreset(FormattingPresetScan.getEntry(tag).getFilePath(), nullptr);
}

}  // namespace mainwindow
