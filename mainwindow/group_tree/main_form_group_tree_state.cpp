// The group tree's state kept with the settings: the current group, the current clip and the
// expanded groups, as the lines of the options memo MemoOpenTreeNodes.
#include <algorithm>

#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"

namespace mainwindow {

void TMainForm::SaveGroupTreeState() {
  Trace("TMainForm::SaveGroupTreeState");
  if (options_ == nullptr) return;
  classlib::TStringLines lines;
  lines.push_back("*" + std::to_string(CurrentGroupId));
  dbc::TLEDRATable* clips = ClipTable();
  const bool clip_row = clips != nullptr && clips->Active() && !clips->IsEmpty();
  lines.push_back("*" + (clip_row ? clips->FieldByName("Index").AsString() : std::string()));
  for (const classlib::TDBTreeNode* node : cxDBTreeListGroups.NodesInTreeOrder()) {
    if (node->Expanded) lines.push_back(std::to_string(node->Key));
  }
  options_->MemoOpenTreeNodes.SetLines(std::move(lines));
}

void TMainForm::RestoreGroupTreeState() {
  Trace("TMainForm::RestoreGroupTreeState");
  if (options_ == nullptr) return;
  const classlib::TStringLines lines = options_->MemoOpenTreeNodes.Lines();
  for (const classlib::TDBTreeNode* node : cxDBTreeListGroups.NodesInTreeOrder()) {
    if (std::find(lines.begin(), lines.end(), std::to_string(node->Key)) != lines.end()) {
      cxDBTreeListGroups.SetExpanded(node->Key, true);
    }
  }
  // The first two lines are "*" and an Index each (the current group, then the current clip),
  // written even when no group is expanded; a bare "*" moves nothing.
  if (lines.size() < 2 || clip_store_ == nullptr) return;
  if (lines[0].size() > 1 && clip_store_->TableGroups.Active()) {
    clip_store_->TableGroups.Locate("Index", classlib::TVariant(lines[0].substr(1)), 0);
  }
  // The group's refilter runs first: run later, it would move the clip table off the clip.
  TimerFilterUpdateTimer();
  dbc::TLEDRATable* clips = ClipTable();
  if (lines[1].size() > 1 && clips != nullptr && clips->Active()) {
    PostTableClips();
    if (clips->Locate("Index", classlib::TVariant(lines[1].substr(1)), 0)) ClipFocusChanged();
  }
}

}  // namespace mainwindow
