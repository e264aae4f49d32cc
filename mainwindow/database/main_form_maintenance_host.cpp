// The main window's side of the clip store's maintenance, backup and restore: status lines,
// the file dialog of the restore, the grid's enabled state, the last-run times kept with the
// settings, and text options.
#include "mainwindow/database/clip_store_host_impl.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/edit.h"

namespace mainwindow {

void TMainForm::ClipStoreHostImpl::ShowStatusMessage(const std::string& text) {
  form_.ShowStatusMessage(text);
}

// Paints the bar at once, since a long step on the GUI thread keeps the message loop from
// repainting it until the step ends.
void TMainForm::ClipStoreHostImpl::ShowProgressMessage(const std::string& text) {
  form_.ShowStatusMessage(text);
  form_.StatusBar.PaintNow();
}

std::optional<std::string> TMainForm::ClipStoreHostImpl::ChooseBackupFile(const std::string& folder) {
  // The folder is stored in the window's own dialog request, so it must be set before the dialog
  // runs and stays there after the call.
  form_.OpenDialogBackups.initial_dir = folder;
  return form_.RunFileDialog(form_.OpenDialogBackups);
}

void TMainForm::ClipStoreHostImpl::SetClipGridEnabled(bool on) { form_.tvClips.SetEnabled(on); }

// The two clipboard moves have nearly the same field name: old-to-recycle uses the one ending in
// 2, new-to-old the one without. SetLastRunTime must keep the same pairs, or one step would be
// timed by another's run.
classlib::TDateTime TMainForm::ClipStoreHostImpl::LastRunTime(MaintenanceStep step) const {
  switch (step) {
    case MaintenanceStep::kRecyclePurge: return form_.LastRecycleMoveTime;
    case MaintenanceStep::kOldToRecycle: return form_.LastClipboardMoveTime2;
    case MaintenanceStep::kNewToOld: return form_.LastClipboardMoveTime;
    case MaintenanceStep::kBackup: return form_.LastBackupMoveTime;
  }
  return classlib::TDateTime(0);
}

void TMainForm::ClipStoreHostImpl::SetLastRunTime(MaintenanceStep step, classlib::TDateTime when) {
  switch (step) {
    case MaintenanceStep::kRecyclePurge: form_.LastRecycleMoveTime = when; break;
    case MaintenanceStep::kOldToRecycle: form_.LastClipboardMoveTime2 = when; break;
    case MaintenanceStep::kNewToOld: form_.LastClipboardMoveTime = when; break;
    case MaintenanceStep::kBackup: form_.LastBackupMoveTime = when; break;
  }
}

// Finds the edit by its component name. A missing dialog and a component that is not a TEdit give
// an empty string, the same as an empty edit, so callers cannot tell these apart.
std::string TMainForm::ClipStoreHostImpl::OptionText(const std::string& name) const {
  if (options_ == nullptr) return {};
  const auto* edit = dynamic_cast<const classlib::TEdit*>(options_->Components().FindComponent(name));
  return edit != nullptr ? edit->Text() : std::string();
}

void TMainForm::ClipStoreHostImpl::Beep() { form_.Platform().Beep(); }

void TMainForm::ClipStoreHostImpl::ShowNotImplementedMessage() {
  form_.ShowNotImplementedMessage();
}

void TMainForm::ClipStoreHostImpl::UnregisterHotkeys() { form_.UnregisterHotkeys(); }

void TMainForm::ClipStoreHostImpl::UpdateHotkeys() { form_.UpdateHotkeys(); }

// Returns a copy, so a later change of the window's filter does not reach a caller that still
// holds it.
std::string TMainForm::ClipStoreHostImpl::CurrentClipViewFilter() const {
  return form_.GetFilterSql();
}

}  // namespace mainwindow
