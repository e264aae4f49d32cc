// The menu items of the clip operations and of printing: File's import, export and print
// items, the Edit menu's merge, split and "Visit URL", and the tray's "&Print Last Clip".
#include "mainwindow/form/main_form.h"

namespace mainwindow {

void TMainForm::BuildClipOperationMenus() {
  classlib::TMenuItem* file = MainMenuToolbar.Find("FileMenu");
  if (file == nullptr) return;
  std::size_t at = file->IndexOf("ExitItem");
  file->Insert(at++, "ItemImportClips", "Import Clip Items..", [this] { DoImportClips(""); });
  file->Insert(at++, "ItemExportListedClips", "Export All Listed Clips..",
               [this] { ExportClipsWithDialog(false, ""); });
  file->Insert(at++, "ItemExportSelectedClips", "Export selected clips..",
               [this] { ExportSelectedClips(false); });
  file->Insert(at++, "ItemFileSeparator1", "-");
  file->Insert(at++, "ItemPrintClip", "&Print Current Clip..", [this] { ItemPrintClick(); });
  file->Insert(at++, "ItemPrint", "&Print Selected Clip(s)",
               [this] { TBXItemGridPrintClipClick(); });
  file->Insert(at++, "TBXItemConfigurePrinter", "Configure/Select Printer",
               [this] { TBXItemConfigurePrinterClick(); });
  file->Insert(at, "ItemFileSeparator2", "-");

  // The clip commands belong to the Edit menu, the menu bar's menu of the clip.
  if (classlib::TMenuItem* edit = MainMenuToolbar.Find("TBXSubmenuItemEditClip")) {
    edit->Add("ItemEditClipOpsSeparator", "-");
    edit->Add("ItemMergeClips", "&Merge Selected Clips..", [this] { ItemMergeClipsClick(); });
    edit->Add("TBXItemSplitClip", "Split This Clip (into multiple clips)",
              [this] { TBXItemSplitClipClick(); });
    edit->Add("ItemClipVisitUrl2", "&Visit URL of clip", [this] { ItemClipVisitUrl2Click(); });
  }

  classlib::TMenu& tray = acTrayIcon.PopupMenu;
  tray.Insert(tray.IndexOf("TraySeparator2"), "ItemTrayPrintLastClip", "&Print Last Clip",
              [this] { ItemTrayPrintLastClipClick(); });
}

}  // namespace mainwindow
