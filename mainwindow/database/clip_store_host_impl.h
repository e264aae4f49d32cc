// The main window's side of the clip store: its message boxes, status reports, option
// controls, clocks and group tree, as the store asks for them.
#pragma once

#include "clipstore/clip_store_host.h"
#include "mainwindow/form/main_form.h"

namespace mainwindow {

// Lets the clip store reach the main window through the ClipStoreHost interface, without knowing
// the form. Calls that need no translation go straight to the form or its group tree, while the
// others are defined out of line. Options are addressed by control name and looked up in the
// options dialog at each call. The object keeps no state beyond its two links, so what the store
// reads is the form's and the dialog's present state.
class TMainForm::ClipStoreHostImpl final : public clipstore::ClipStoreHost {
 public:
  // Both links are taken once. The options pointer is copied, so a later change of the form's own
  // pointer does not reach this host, and it may be null.
  ClipStoreHostImpl(TMainForm& form, TOptionsForm* options) : form_(form), options_(options) {}

  void ShowMessage(const std::string& text) override;
  void ShowInformationMessage(const std::string& caption, const std::string& text) override;
  void ShowStatusMessageError(const std::string& text, bool show) override;
  void ExitProcess(int status) override;
  void ShowBox(const std::string& text, const std::string& caption, BoxIcon icon) override;
  bool Confirm(const std::string& text, BoxIcon icon) override;
  std::int64_t OptionNumber(const std::string& name) const override;
  void SetOptionNumber(const std::string& name, std::int64_t value) override;
  bool OptionChecked(const std::string& name) const override;
  void SetOptionChecked(const std::string& name, bool checked) override;
  classlib::TDateTime GetNewRecordDateTime() const override;
  classlib::TDateTime GetCurrentDateTime() const override;
  // Begin and end are forwarded one for one with no counting here, so the caller must pair them,
  // also when its work fails in between.
  void BeginClipGridUpdate() override { form_.BeginClipGridUpdate(); }
  void EndClipGridUpdate() override { form_.EndClipGridUpdate(); }
  int SelectedClipCount() const override;
  // The ids are added to the caller's queue; what it already holds stays in front.
  void CollectSelectedClipIds(std::deque<std::int32_t>& ids) const override;
  void RememberFocusedGridRow() override { form_.RememberFocusedGridRow(); }
  void ForgetFocusedGridRow() override { form_.ForgetFocusedGridRow(); }
  void SetClearSelectionAfterFilter(bool on) override { form_.SetClearSelectionAfterFilter(on); }
  void RequestFilterUpdate(int delay_ms, bool keep_position) override;
  void UpdateStatusBar() override;
  std::string ExternalImageRoot() const override;
  // Maintenance, backup and restore (main_form_maintenance_host.cpp).
  void ShowStatusMessage(const std::string& text) override;
  void ShowProgressMessage(const std::string& text) override;
  void WriteLogLine(const std::string& text) override { form_.WriteLogLine(text); }
  bool AskYesNo(const std::string& text, const std::string& caption, BoxIcon icon) override;
  std::optional<std::string> ChooseBackupFile(const std::string& folder) override;
  void SetGroupTreeEnabled(bool on) override { form_.cxDBTreeListGroups.SetEnabled(on); }
  bool GroupTreeEnabled() const override { return form_.cxDBTreeListGroups.Enabled(); }
  // Like the grid's pair, this needs its matching end call from the store.
  void BeginGroupTreeUpdate() override { form_.cxDBTreeListGroups.BeginUpdate(); }
  void EndGroupTreeUpdate() override { form_.cxDBTreeListGroups.EndUpdate(); }
  void ForgetDragTargetNode() override { form_.ForgetDragTargetNode(); }
  void SetClipGridEnabled(bool on) override;
  classlib::TDateTime LastRunTime(MaintenanceStep step) const override;
  void SetLastRunTime(MaintenanceStep step, classlib::TDateTime when) override;
  std::string OptionText(const std::string& name) const override;
  void Beep() override;
  void ShowNotImplementedMessage() override;
  void UnregisterHotkeys() override;
  // The values travel by reference, so the form works on the caller's own object, and the form's
  // result is returned unchanged.
  bool EditGroup(clipstore::GroupEditValues& values) override { return form_.ShowEditGroupForm(values); }
  void UpdateHotkeys() override;
  std::string CurrentClipViewFilter() const override;

 private:
  // The form owns this host through clip_store_host_, so the reference must not be used once the
  // form is gone.
  TMainForm& form_;
  TOptionsForm* options_;  // the options dialog, when made
};

}  // namespace mainwindow
