// TMainForm's opening and closing of the clip database, and its side of the clip store.
#include "clipstore/clip_store.h"
#include "mainwindow/database/clip_store_host_impl.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/check_box.h"
#include "platform/classlib/number_edit.h"
#include "platform/desktop/message_box.h"

namespace mainwindow {

namespace {

// Creates the clip store on first use, opens and closes it for the form, and answers the store's
// calls back into the window. DatabaseInitialize builds the host first and then the store that
// refers to it; the form's other methods here check that the store exists before using it.
// Callbacks run the other way, turning the store's icons, option names and selection requests into
// form, dialog and message box calls. Option access goes through one lookup that yields null when
// nothing fits.
template <typename Control>
Control* FindOption(TOptionsForm* options, const std::string& name) {
  if (options == nullptr) return nullptr;
  // A control of another type under that name gives null as well, so callers treat a wrong type
  // like a missing control.
  return dynamic_cast<Control*>(options->Components().FindComponent(name));
}

desktop::MessageBoxIcon ToDesktopIcon(clipstore::ClipStoreHost::BoxIcon icon) {
  using Icon = clipstore::ClipStoreHost::BoxIcon;
  switch (icon) {
    case Icon::kInformation: return desktop::MessageBoxIcon::kInformation;
    case Icon::kWarning: return desktop::MessageBoxIcon::kWarning;
    case Icon::kQuestion: return desktop::MessageBoxIcon::kQuestion;
    case Icon::kError: return desktop::MessageBoxIcon::kError;
    // No icon, like any value outside the cases, falls through to the return below.
    case Icon::kNone: break;
  }
  return desktop::MessageBoxIcon::kNone;
}

}  // namespace

void TMainForm::ClipStoreHostImpl::ShowMessage(const std::string& text) {
  desktop::ShowMessageBox(text, "", desktop::MessageBoxButtons::kOk);
}

void TMainForm::ClipStoreHostImpl::ShowInformationMessage(const std::string& caption,
                                                          const std::string& text) {
  form_.ShowInformationMessage(caption, text, 1);
}

void TMainForm::ClipStoreHostImpl::ShowStatusMessageError(const std::string& text, bool show) {
  // The store decides only the second argument; the last two are fixed to false for its reports.
  form_.ShowStatusMessageError(text, show, false, false);
}

void TMainForm::ClipStoreHostImpl::ExitProcess(int status) { form_.ExitProcess(status); }

void TMainForm::ClipStoreHostImpl::ShowBox(const std::string& text, const std::string& caption,
                                           BoxIcon icon) {
  desktop::ShowMessageBox(text, caption, desktop::MessageBoxButtons::kOk, ToDesktopIcon(icon));
}

bool TMainForm::ClipStoreHostImpl::Confirm(const std::string& text, BoxIcon icon) {
  return desktop::AskYesNo(text, "Confirmation Request/Warning..", ToDesktopIcon(icon));
}

bool TMainForm::ClipStoreHostImpl::AskYesNo(const std::string& text, const std::string& caption,
                                            BoxIcon icon) {
  return desktop::AskYesNo(text, caption, ToDesktopIcon(icon));
}

std::int64_t TMainForm::ClipStoreHostImpl::OptionNumber(const std::string& name) const {
  const auto* edit = FindOption<classlib::TNumberEdit>(options_, name);
  // A missing dialog or control reads as 0, which the store cannot tell from a stored 0.
  return edit != nullptr ? edit->Value() : 0;
}

void TMainForm::ClipStoreHostImpl::SetOptionNumber(const std::string& name, std::int64_t value) {
  // Without a matching control the value is dropped silently.
  if (auto* edit = FindOption<classlib::TNumberEdit>(options_, name)) edit->SetValue(value);
}

bool TMainForm::ClipStoreHostImpl::OptionChecked(const std::string& name) const {
  const auto* box = FindOption<classlib::TCheckBox>(options_, name);
  return box != nullptr && box->Checked();
}

void TMainForm::ClipStoreHostImpl::SetOptionChecked(const std::string& name, bool checked) {
  if (auto* box = FindOption<classlib::TCheckBox>(options_, name)) box->SetChecked(checked);
}

classlib::TDateTime TMainForm::ClipStoreHostImpl::GetNewRecordDateTime() const {
  // New records are stamped from the same form clock that GetCurrentDateTime reads.
  return form_.GetCurrentDateTime();
}

classlib::TDateTime TMainForm::ClipStoreHostImpl::GetCurrentDateTime() const {
  return form_.GetCurrentDateTime();
}

int TMainForm::ClipStoreHostImpl::SelectedClipCount() const {
  return form_.tvClips.SelectedRowCount();
}

void TMainForm::ClipStoreHostImpl::CollectSelectedClipIds(std::deque<std::int32_t>& ids) const {
  // The form's list is gathered anew before it is copied, so the ids reflect the selection at this
  // call.
  form_.CollectSelectedClipIndexes();
  // Appends without clearing: a queue holding 5 with clips 7 and 9 selected becomes 5, 7, 9.
  ids.insert(ids.end(), form_.SelectedClipIndexes.begin(), form_.SelectedClipIndexes.end());
}

void TMainForm::ClipStoreHostImpl::RequestFilterUpdate(int delay_ms, bool keep_position) {
  form_.RequestFilterUpdate(delay_ms, keep_position);
}

void TMainForm::ClipStoreHostImpl::UpdateStatusBar() {
  // The form keeps its own copies of the group title and id, so they are brought up to date before
  // the bar is redrawn. The store pointer must be set by then; it is still null while the store's
  // constructor runs.
  form_.CurrentGroupTitle = form_.clip_store_->CurrentGroupTitle;
  form_.CurrentGroupId = form_.clip_store_->CurrentGroupId;
  form_.UpdateStatusBar();
}

std::string TMainForm::ClipStoreHostImpl::ExternalImageRoot() const {
  // ConfigDir must end with its delimiter, since none is added: "/data/kv/" gives
  // "/data/kv/Database/Files".
  return form_.ConfigDir + "Database/Files";
}

void TMainForm::RefreshGroupTree() {
  Trace("TMainForm::RefreshGroupTree");
  // Does nothing until the groups table is open, so the form may ask for a refresh at any stage of
  // startup.
  if (clip_store_ != nullptr && clip_store_->TableGroups.Active()) clip_store_->RefreshGroupTree();
}

bool TMainForm::DatabaseEngineActive() const {
  return clip_store_ != nullptr && clip_store_->DatabaseEngineActive();
}

void TMainForm::DatabaseInitialize() {
  Trace("TMainForm::DatabaseInitialize");
  // A second call keeps the existing store and goes straight to opening it.
  if (!clip_store_) {
    try {
      // The host comes first because the store's constructor takes a reference to it. If that
      // constructor throws, clip_store_ stays null and a later call builds both again.
      clip_store_host_ = std::make_unique<ClipStoreHostImpl>(*this, options_);
      clip_store_ = std::make_unique<clipstore::ClipStore>(*clip_store_host_, DatabaseTempDir);
    } catch (const std::exception&) {
      ShowStatusMessageError("Exception in DatabaseInitialize.", false, false, false);
      return;
    }
  }
  // Outside the try block, so an exception from opening reaches the caller, unlike one from
  // construction.
  clip_store_->OpenAtStart(ConfigDir);
}

bool TMainForm::CreateOrUpgradeTables() {
  // False also when there is no store yet.
  return clip_store_ != nullptr && clip_store_->CreateOrUpgradeTables();
}

void TMainForm::DatabaseShutdown() {
  // Covers both a store that was never made and an engine that is not running, so a repeated
  // shutdown ends here once the engine is inactive.
  if (!DatabaseEngineActive()) return;
  Trace("TMainForm::DatabaseShutdown");
  // Posting comes before the shutdown because it needs the clips table still open.
  PostTableClips();
  clip_store_->DatabaseShutdown();
}

}  // namespace mainwindow
