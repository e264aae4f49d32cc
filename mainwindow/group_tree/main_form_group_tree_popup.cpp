// The group tree's popup menu, its toolbar and its look: the commands on the group under the
// mouse or the current one, folding the whole tree, and the tree style's colours and font from
// the options.
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"

namespace mainwindow {

// Fills the popup menu and the toolbar and attaches both to the tree. Each is cleared first, so a
// repeated call does not double the items. Insert, edit and delete appear in both under different
// item names but run the same handlers, so a change to one of those handlers affects both places.
void TMainForm::SetupGroupTreePopup() {
  PopupMenuGroups.Clear();
  PopupMenuGroups.Add("ItemGroupInsert", "&Insert a child group here", [this] { ItemNewGroupClick(); });
  PopupMenuGroups.Add("ItemGroupEdit", "&Edit this group..", [this] { ItemEditGroupClick(); });
  PopupMenuGroups.Add("ItemGroupDelete", "Delete this group", [this] { ItemDeleteGroupClick(); });
  PopupMenuGroups.Add("ItemGroupContentsDelete", "Delete all clips in this group",
                      [this] { ItemGroupContentsDeleteClick(); });
  PopupMenuGroups.Add("ItemEmptyRecycleBin", "&Empty Recycle Bin",
                      [this] { ItemEmptyRecycleBinClick(); });
  PopupMenuGroups.Add("N_GroupTreeFolding", "-");
  PopupMenuGroups.Add("ItemExpandGroups", "&Expand All", [this] { ItemExpandGroupsClick(); });
  PopupMenuGroups.Add("ItemCollapseGroups", "&CollapseAll", [this] { ItemCollapseGroupsClick(); });
  // The tree is given the address of a member, so later changes to PopupMenuGroups need no new
  // assignment.
  cxDBTreeListGroups.PopupMenu = &PopupMenuGroups;

  TBXToolbarGroups.Clear();
  TBXToolbarGroups.Add("ItemNewGroup", "&New Group", [this] { ItemNewGroupClick(); });
  TBXToolbarGroups.Add("ItemEditGroup", "Edit Group", [this] { ItemEditGroupClick(); });
  TBXToolbarGroups.Add("ItemDeleteGroup", "Delete Group", [this] { ItemDeleteGroupClick(); });
  TBXToolbarGroups.Add("ItemGroupOptions", "Options", [this] { ItemGroupOptionsClick(); });
  cxDBTreeListGroups.Toolbar = &TBXToolbarGroups;
}

// Does nothing while there is no clip store, like the two commands after it; the menu items
// themselves are not disabled for that case.
void TMainForm::ItemDeleteGroupClick() {
  if (clip_store_ != nullptr) clip_store_->ItemDeleteGroupClick();
}

void TMainForm::ItemGroupContentsDeleteClick() {
  if (clip_store_ != nullptr) clip_store_->ItemGroupContentsDeleteClick();
}

void TMainForm::ItemEmptyRecycleBinClick() {
  if (clip_store_ != nullptr) clip_store_->EmptyRecycleBin(0, false);
}

// The colours come from cxStyleTree but the font from the separate GroupTreeStyleFont, so both
// must hold the options' values before this runs.
void TMainForm::ApplyGroupTreeLook() {
  cxDBTreeListGroups.SetColors(cxStyleTree.Color, cxStyleTree.TextColor);
  cxDBTreeListGroups.SetFont(GroupTreeStyleFont);
}

}  // namespace mainwindow
