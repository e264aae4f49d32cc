// The group tree's popup menu and its look: the commands on the group under the mouse, and the
// tree style's colours and font from the options.
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"

namespace mainwindow {

void TMainForm::SetupGroupTreePopup() {
  PopupMenuGroups.Clear();
  PopupMenuGroups.Add("ItemGroupInsert", "&Insert a child group here", [this] { ItemNewGroupClick(); });
  PopupMenuGroups.Add("ItemGroupEdit", "&Edit this group..", [this] { ItemEditGroupClick(); });
  PopupMenuGroups.Add("ItemGroupDelete", "Delete this group", [this] { ItemDeleteGroupClick(); });
  PopupMenuGroups.Add("ItemGroupContentsDelete", "Delete all clips in this group",
                      [this] { ItemGroupContentsDeleteClick(); });
  PopupMenuGroups.Add("ItemEmptyRecycleBin", "&Empty Recycle Bin",
                      [this] { ItemEmptyRecycleBinClick(); });
  cxDBTreeListGroups.PopupMenu = &PopupMenuGroups;
}

void TMainForm::ItemDeleteGroupClick() {
  if (clip_store_ != nullptr) clip_store_->ItemDeleteGroupClick();
}

void TMainForm::ItemGroupContentsDeleteClick() {
  if (clip_store_ != nullptr) clip_store_->ItemGroupContentsDeleteClick();
}

void TMainForm::ItemEmptyRecycleBinClick() {
  if (clip_store_ != nullptr) clip_store_->EmptyRecycleBin(0, false);
}

void TMainForm::ApplyGroupTreeLook() {
  cxDBTreeListGroups.SetColors(cxStyleTree.Color, cxStyleTree.TextColor);
  cxDBTreeListGroups.SetFont(GroupTreeStyleFont);
}

}  // namespace mainwindow
