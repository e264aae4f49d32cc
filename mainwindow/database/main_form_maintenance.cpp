// TMainForm's maintenance timer and its side of the clip store's maintenance: the scheduled
// pass, verify and repair, backups, restore and the database menu's backup command.
#include <algorithm>

#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"

namespace mainwindow {
namespace {

// The maintenance timer ticks every 60000 ms, so 60 counted ticks put about one hour between
// scheduled passes.
constexpr std::int32_t kTicksPerMaintenancePass = 60;

}  // namespace

void TMainForm::MaintenanceTimerTimer() {
  // Before the start-up has finished, or once the session is ending, nothing counts.
  if (!StartupComplete || SessionEnding) return;
  Trace("TMainForm::MaintenanceTimerTimer");
  ++MaintenanceTickCount;
  ++ChainMinuteCount;
  // The period is read at the moment of use, kept within the hour.
  const auto period = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(options_->acNumberEditRestablishChain.Value(), 1, 59));
  // The clamp keeps the divisor at 1 or more: an option of 0 runs every minute and 90 counts as
  // 59. The count is not restarted when the period changes, so at a count of 12 a change from 10
  // to 15 brings the next run at 15, three ticks later.
  if (ChainMinuteCount % period == 0 && options_->CheckBoxReestablishClipboard.Checked() &&
      MonitoringOn) {
    ReestablishClipboardChainClick();
  }
  if (MaintenanceTickCount >= kTicksPerMaintenancePass) {
    // Cleared before the pass, so a pass that throws is next tried after 60 more ticks and not at
    // the next one.
    MaintenanceTickCount = 0;
    DoScheduledMaintenance(false, false);
  }
}

// The store is null until the database is initialized; until then this and the forwarding methods
// below do nothing or return an empty or false result.
void TMainForm::DoScheduledMaintenance(bool skip_backup, bool force_aging) {
  Trace("TMainForm::DoScheduledMaintenance");
  if (clip_store_ != nullptr) clip_store_->DoScheduledMaintenance(skip_backup, force_aging);
}

void TMainForm::DoRecycleBinMaintenance() {
  if (clip_store_ != nullptr) clip_store_->DoRecycleBinMaintenance();
}

void TMainForm::DoClipboardGroupMaintenanceNewToOld() {
  if (clip_store_ != nullptr) clip_store_->DoClipboardGroupMaintenanceNewToOld();
}

void TMainForm::DoClipboardGroupMaintenanceOldToRecycle() {
  if (clip_store_ != nullptr) clip_store_->DoClipboardGroupMaintenanceOldToRecycle();
}

void TMainForm::DoVerifyAndRepairDatabase() {
  Trace("TMainForm::DoVerifyAndRepairDatabase");
  if (clip_store_ != nullptr) clip_store_->DoVerifyAndRepairDatabase();
}

void TMainForm::StampLastOptimizationDate() {
  Trace("TMainForm::StampLastOptimizationDate");
  if (clip_store_ != nullptr) clip_store_->StampLastOptimizationDate();
}

void TMainForm::OptimizeTables() {
  Trace("TMainForm::OptimizeTables");
  if (clip_store_ != nullptr) clip_store_->OptimizeTables();
}

std::string TMainForm::GetBackupFolder() {
  return clip_store_ != nullptr ? clip_store_->GetBackupFolder() : std::string();
}

bool TMainForm::DoBackupMove(std::string& file_path) {
  Trace("TMainForm::DoBackupMove");
  // Cleared first, because without a store the && below stops early and the caller's old path
  // would remain beside a false result.
  file_path.clear();
  return clip_store_ != nullptr && clip_store_->DoBackupMove(file_path);
}

void TMainForm::StartBackupMove() {
  Trace("TMainForm::StartBackupMove");
  if (clip_store_ != nullptr) clip_store_->StartBackupMove(Loop());
}

void TMainForm::RemoveStaleBackupParts() {
  Trace("TMainForm::RemoveStaleBackupParts");
  if (clip_store_ != nullptr) clip_store_->RemoveStaleBackupParts();
}

void TMainForm::RotateBackups() {
  Trace("TMainForm::RotateBackups");
  if (clip_store_ != nullptr) clip_store_->RotateBackups();
}

bool TMainForm::DoRestore() {
  Trace("TMainForm::DoRestore");
  return clip_store_ != nullptr && clip_store_->DoRestore();
}

// False means either no store or a backup the store reports as failed; the caller cannot tell them
// apart.
bool TMainForm::BackupDatabaseNow(bool show_message) {
  return clip_store_ != nullptr && clip_store_->BackupDatabaseNow(show_message);
}

void TMainForm::ItemBackupAllClick() { BackupDatabaseNow(true); }

void TMainForm::RefreshCurrentGroup() {
  Trace("TMainForm::RefreshCurrentGroup");
  // The null test must come first, as the second condition reads through the pointer. With the
  // groups table closed the refresh is skipped.
  if (clip_store_ != nullptr && clip_store_->TableGroups.Active()) {
    clip_store_->RefreshCurrentGroup();
  }
}

}  // namespace mainwindow
