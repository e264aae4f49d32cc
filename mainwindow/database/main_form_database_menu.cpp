// TMainForm's database commands in the menu bar: "Backup Database Now", the backup page of the
// options, re-joining the clipboard, the clip image folder and the test submenu that fills the
// database with generated clips and groups (Tools), and "&Statistics" (View).
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"

namespace mainwindow {

classlib::TMenuItem& TMainForm::ToolsMenu() {
  if (classlib::TMenuItem* tools = MainMenuToolbar.Find("ToolsMenu")) return *tools;
  return MainMenuToolbar.Insert(MainMenuToolbar.IndexOf("HelpMenu"), "ToolsMenu", "&Tools");
}

void TMainForm::TBXItemRestoreBackupClick() {
  if (options_ == nullptr) return;
  options_->FhOptionsTree_Connector1.OptionTree_PageControlChangeForce(options_->TabSheetBackups);
  if (!OptionsDialogVisible()) OptionsItemClick();
}

void TMainForm::BuildDatabaseMenuItems() {
  classlib::TMenuItem* tools = &ToolsMenu();
  tools->Add("ItemBackupAll", "Backup Database Now", [this] { ItemBackupAllClick(); });
  tools->Add("TBXItemRestoreBackup", "More Database operations (export, restore, etc.)...",
             [this] { TBXItemRestoreBackupClick(); });
  tools->Add("ItemReestablishClipboardChain", "&Re-establish Clipboard Chain",
             [this] { ReestablishClipboardChainClick(); });
  tools->Add("TBXItemBrowseClipImages", "Browse Clip Image Directory",
             [this] { OpenClipImageFolder(); });
  // The items' names and captions do not match their counts; the handlers' counts are the
  // behaviour.
  classlib::TMenuItem& test = tools->Add("ItemStressTestMenu", "&Test");
  test.Add("Item_StressTest_Add1000Clips", "Add 100 Clip Items",
           [this] { Item_StressTest_Add100ClipsClick(); });
  test.Add("TBXItemAdd1000", "Add 1000 Clip Items", [this] { Item_StressTest_Add1000ClipsClick(); });
  test.Add("Item_StressTest_Add100GroupNodes", "Add 10 Group Notes (Siblings)",
           [this] { Item_StressTest_Add100GroupNodesClick(); });
  test.Add("Item_StressTest_Add25NestedGroupNodes", "Add 5 Group Nodes (Nested)",
           [this] { Item_StressTest_Add25NestedGroupNodesClick(); });
  test.Add("Item_StressTest_10by10by100", "Add 5 x 5 x 5", [this] { Item_StressTest_10by10by100Click(); });

  if (classlib::TMenuItem* view = MainMenuToolbar.Find("ViewMenu")) {
    view->Insert(view->IndexOf("OptionsItem"), "ItemStatistics", "&Statistics",
                 [this] { ItemStatisticsClick(); });
  }
}

void TMainForm::ItemStatisticsClick() {
  if (options_ == nullptr) return;
  // The tree follows, so its Statistics entry is selected and a click on another entry switches.
  options_->FhOptionsTree_Connector1.OptionTree_PageControlChangeForce(options_->TabSheetStats);
  OptionsItemClick();
}

}  // namespace mainwindow
