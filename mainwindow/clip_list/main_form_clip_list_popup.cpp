// The clip grid's right-click menu and the Edit menu's copy commands: the selected clip onto the
// clipboard (whole or as plain text) or into the window the user came from, and the commands on
// the selected clips that the menu bar spreads over File and Edit.
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"

namespace mainwindow {

void TMainForm::BuildClipListPopup() {
  classlib::TMenu& menu = PopupMenuClipList;
  menu.Clear();
  menu.Add("ItemCopyClipToClipboard", "Copy Selected Clip to Clipboard",
           [this] { CopyClipboardItemClick(); });
  menu.Add("ItemCopyClipToActiveWin", "Copy Selected Clip to Active Window",
           [this] { CopyActiveWindowItemClick(); });
  menu.Add("ItemCopyPlaintextToClipboard", "Copy plain &text to clipboard",
           [this] { ItemCopyPlaintextToClipboardClick(); });
  menu.Add("N_ClipListCopy", "-");
  menu.Add("NewClipItem", "&New Clip", [this] { NewClipItemClick(); });
  menu.Add("DeleteClipItem", "Delete Selected Clip", [this] { DeleteItemClick(); });
  menu.Add("N_ClipListEdit", "-");
  menu.Add("ItemMergeClipsList", "Merge Clips", [this] { ItemMergeClipsClick(); });
  menu.Add("TBXItemGridPrintClip", "&Print Selected Clip(s)", [this] { TBXItemGridPrintClipClick(); });
  menu.Add("ItemExportSelectedClipsList", "Export selected clips..",
           [this] { ExportSelectedClips(false); });
  menu.Add("N_ClipListGroups", "-");
  menu.Add("TBXItemCreateGroupMoveSelectedClipsList",
           "Create new group and move selected clip(s) into it",
           [this] { TBXItemCreateGroupMoveSelectedClipsClick(); });
  menu.Add("ItemClipVisitUrlList", "&Visit URL of clip", [this] { ItemClipVisitUrl2Click(); });
  menu.OnPopup = [this] { PopupMenuClipListPopup(); };
  tvClips.PopupMenu = &menu;

  if (classlib::TMenuItem* edit = MainMenuToolbar.Find("TBXSubmenuItemEditClip")) {
    std::size_t at = edit->IndexOf("ItemInsertClip2");
    edit->Insert(at++, "CopyClipboardItem", "C&opy to Clipboard", [this] { CopyClipboardItemClick(); });
    edit->Insert(at++, "CopyActiveWindowItem", "Copy to &Active Window",
                 [this] { CopyActiveWindowItemClick(); });
    edit->Insert(at++, "ItemCopyPlaintextToClipboardEdit", "Copy plain &text to clipboard",
                 [this] { ItemCopyPlaintextToClipboardClick(); });
    edit->Insert(at++, "N_EditCopy", "-");
    edit->Insert(at + 1, "ItemDeleteClip", "Delete Clip", [this] { DeleteItemClick(); });
  }
}

// The commands on one clip need a clip; those on the selection need a selected row. The export
// of no selection exports the listed clips, so it stays enabled.
void TMainForm::PopupMenuClipListPopup() {
  classlib::TMenu& menu = PopupMenuClipList;
  const bool has_clip = tvClips.RowCount() > 0 && tvClips.FocusedRow() >= 0;
  const bool has_selection = !tvClips.SelectedRows().empty();
  for (const char* name : {"ItemCopyClipToClipboard", "ItemCopyClipToActiveWin",
                           "ItemCopyPlaintextToClipboard", "TBXItemGridPrintClip",
                           "ItemClipVisitUrlList"}) {
    if (classlib::TMenuItem* item = menu.Find(name)) item->Enabled = has_clip;
  }
  for (const char* name :
       {"DeleteClipItem", "ItemMergeClipsList", "TBXItemCreateGroupMoveSelectedClipsList"}) {
    if (classlib::TMenuItem* item = menu.Find(name)) item->Enabled = has_selection;
  }
}

void TMainForm::DeleteItemClick() {
  if (clipstore::ClipStore* store = Store()) store->DeleteItemClick();
}

}  // namespace mainwindow
