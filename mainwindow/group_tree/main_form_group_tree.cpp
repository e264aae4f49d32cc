// TMainForm's group tree commands, the clip view's new groups and the test menu's group
// commands, each run by the clip store.
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"

namespace mainwindow {

// Without a clip store this command does nothing, and the same holds for the other handlers below.
void TMainForm::ItemNewGroupClick() {
  if (clip_store_ != nullptr) clip_store_->ItemNewGroupClick();
}

void TMainForm::ItemEditGroupClick() {
  if (clip_store_ != nullptr) clip_store_->ItemEditGroupClick();
}

void TMainForm::ItemGroupMoveUpClick() {
  if (clip_store_ != nullptr) clip_store_->ItemGroupMoveUpClick();
}

void TMainForm::ItemGroupMoveDownClick() {
  if (clip_store_ != nullptr) clip_store_->ItemGroupMoveDownClick();
}

// The key is passed on by reference, so a change the store makes to it reaches the tree's key
// event.
void TMainForm::cxDBTreeListGroupsKeyDown(std::uint16_t& key, bool ctrl_held) {
  if (clip_store_ != nullptr) clip_store_->GroupTreeKeyDown(key, ctrl_held);
}

void TMainForm::TBXItemCreateGroupMoveSelectedClipsClick() {
  if (clip_store_ != nullptr) clip_store_->CreateGroupAndMoveSelectedClips();
}

// Calls the store's virtual group command, not the one that moves clips: a virtual group shows the
// clips matching its condition and holds none itself.
void TMainForm::TBXItemCreateGroupMoveSearchedClipsClick() {
  if (clip_store_ != nullptr) clip_store_->CreateVirtualGroupFromSearch();
}

// The store is asked for 10 groups, whatever number the name carries.
void TMainForm::Item_StressTest_Add100GroupNodesClick() {
  if (clip_store_ != nullptr) clip_store_->AddSiblingGroups(10);
}

void TMainForm::Item_StressTest_Add25NestedGroupNodesClick() {
  if (clip_store_ != nullptr) clip_store_->AddNestedGroups(5);
}

}  // namespace mainwindow
