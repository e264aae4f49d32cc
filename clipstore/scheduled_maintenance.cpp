// The hourly maintenance pass: filing clips by age (recycle-bin purge, "Old" to the recycle
// bin, "New" to "Old") and the periodic backup, each after its own interval.
#include "clipstore/clip_store.h"

namespace clipstore {
namespace {

using Step = ClipStoreHost::MaintenanceStep;

// Intervals in days.
constexpr double kDaily = 1.0;
constexpr double kHourly = 0.041666666666666664;

}  // namespace

void ClipStore::DoScheduledMaintenance(bool skip_backup, bool force) {
  const classlib::TDateTime now = host_.GetCurrentDateTime();
  const auto due = [&](Step step, double interval_days) {
    return force || now - host_.LastRunTime(step) >= interval_days;
  };
  if (host_.OptionChecked("CheckBoxRecycleDays") && due(Step::kRecyclePurge, kDaily)) {
    DoRecycleBinMaintenance();
  }
  // Old clips leave before new ones age, so a clip moved to "Old" stays there this pass.
  if (host_.OptionChecked("CheckBoxMoveOldRecyle") && due(Step::kOldToRecycle, kDaily)) {
    DoClipboardGroupMaintenanceOldToRecycle();
  }
  if (host_.OptionChecked("CheckBoxMoveOldDays") && due(Step::kNewToOld, kHourly)) {
    DoClipboardGroupMaintenanceNewToOld();
  }
  // The period is a whole, unsigned number of days.
  const auto period_days =
      static_cast<std::uint32_t>(host_.OptionNumber("acNumberEditBackupDays"));
  const bool backup_due = host_.OptionChecked("CheckBoxBackupEveryXDays") &&
                          static_cast<double>(period_days) <=
                              now - host_.LastRunTime(Step::kBackup);
  if (skip_backup || !(backup_due || force)) return;
  // A backup of a damaged database would only push the good ones out.
  if (DamageFound()) return;
  std::string path;
  DoBackupMove(path);
  RotateBackups();
}

void ClipStore::DoRecycleBinMaintenance() {
  host_.ShowStatusMessage("Performing RecycleBin Maintenance..");
  EmptyRecycleBin(static_cast<std::int32_t>(host_.OptionNumber("acNumberEditRecycleDays")), true);
  host_.SetLastRunTime(Step::kRecyclePurge, host_.GetCurrentDateTime());
  host_.ShowStatusMessage("Completed RecycleBin Maintenance.");
}

void ClipStore::DoClipboardGroupMaintenanceNewToOld() {
  host_.ShowStatusMessage("Performing Clipboard Group Maintenance (moving new->old)..");
  MoveAgedNewClipsToOld(static_cast<std::int32_t>(host_.OptionNumber("acNumberEditMoveOldHours")));
  host_.SetLastRunTime(Step::kNewToOld, host_.GetCurrentDateTime());
  host_.ShowStatusMessage("Completed Clipboard Group Maintenance (moved new->old).");
}

void ClipStore::DoClipboardGroupMaintenanceOldToRecycle() {
  host_.ShowStatusMessage("Performing Clipboard Group Maintenance (moving old->recycle)..");
  MoveAgedOldClipsToRecycleBin(
      static_cast<std::int32_t>(host_.OptionNumber("acNumberEditMoveOldToRecycleDays") * 24));
  host_.SetLastRunTime(Step::kOldToRecycle, host_.GetCurrentDateTime());
  host_.ShowStatusMessage("Completed Clipboard Group Maintenance (moved old->recycle).");
}

}  // namespace clipstore
