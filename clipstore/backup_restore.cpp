// Backing the clip database up into one dated file, rotating old backups away, and restoring a
// chosen backup over both tables.
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "clipstore/background_backup.h"
#include "clipstore/clip_store.h"
#include "clipstore/disk_full.h"
#include "clipstore/error_reports.h"
#include "clipstore/restore_staging.h"
#include "platform/classlib/date_time_format.h"
#include "platform/classlib/exception.h"
#include "platform/classlib/message_loop.h"
#include "platform/os/files.h"
#include "util/kv_existence.h"
#include "util/kv_file_rotation.h"
#include "util/kv_safe_filename.h"
#include "util/kv_trailing_delimiter.h"

namespace clipstore {
namespace {

using Icon = ClipStoreHost::BoxIcon;
using Step = ClipStoreHost::MaintenanceStep;

constexpr char kBackupPrefix[] = "QvnDbBackup_";
constexpr char kBackupExtension[] = ".bkp";
// Rotation matches only the names this program gives its backups: the folder is the user's
// choice and may hold other programs' "*.bkp" files.
constexpr char kOwnBackupMask[] = "QvnDbBackup_*.bkp";
// A backup being written carries this after its name until it is whole.
constexpr char kPartSuffix[] = ".part";
constexpr std::uint8_t kBackupCompression = 6;
constexpr char kDefaultBackupFolder[] = "Backups";
// Where a background backup's snapshot of the tables lies while the backup file is written.
constexpr char kSnapshotFolder[] = "BackupSnapshot";
constexpr char kMissingFolderFailure[] =
    "Database Backup failed - the .Backups directory does not exist; please fix on options page "
    "or reinstall.";
constexpr char kDamagedNoBackup[] =
    "The database needs repair: no backup was made, and no older one was removed.";
constexpr char kBackupFailure[] = "Ledra Backup failed - your database was *NOT* backed up.";
constexpr char kRestoreFailure[] = "Ledra Restore failed - your database was *NOT* restored.";

const std::vector<std::string>& BackupTables() {
  static const std::vector<std::string> kTables = {kClipTableName, kGroupTableName};
  return kTables;
}

bool FolderExists(const std::string& path) { return KV_FolderExists(path.c_str()); }

void PostPending(dbc::TLEDRATable& table) {
  if (table.Active() &&
      (table.State() == classlib::dsEdit || table.State() == classlib::dsInsert)) {
    table.Post();
  }
}

void CheckReadableFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status =
      std::filesystem::status(os::ToNativePath(path), error);
  if (std::filesystem::is_regular_file(status)) return;
  const std::string reason = error                                 ? error.message()
                             : std::filesystem::exists(status) ? "not a plain file"
                                                               : "no such file";
  throw classlib::Exception("Cannot read the backup file " + path + ": " + reason);
}

std::string BackupFileName(const std::string& moment) {
  return kBackupPrefix + Kvb_SafeFilename(moment, true) + kBackupExtension;
}

std::string BackupDescription(const std::string& moment) { return "Daily Backup for " + moment; }

// A backup that could not be written, whichever way it was asked for: the status line and the
// log keep the error, and the one box says why in the user's words where the disk had no room
// for it.
void ReportBackupFailure(ClipStoreHost& host, const std::string& backup_folder,
                         const FailureReason& reason) {
  if (reason.text.empty()) {
    host.ShowStatusMessage(kBackupFailure);
    host.ShowBox(kBackupFailure, "Error..", Icon::kError);
    return;
  }
  const std::string line = std::string(kBackupFailure) + " " +
                           (reason.disk_full ? "The disk is full: " : "") + reason.text;
  host.ShowStatusMessage(line);
  host.WriteLogLine(line);
  host.ShowBox(std::string(kBackupFailure) + "\r\n\r\n" +
                   (reason.disk_full ? DiskFullBackupText(backup_folder) : reason.text),
               "Error..", Icon::kError);
}

// A restore refused or stopped: the log keeps the file and the reason, and the one box says
// them under the failure's sentence, in the user's words where the disk had no room.
void ReportRestoreFailure(ClipStoreHost& host, const std::string& database_folder,
                          const std::string& file, const FailureReason& reason) {
  std::string why = "The file " + file + " could not be restored";
  if (!reason.text.empty()) why += ": " + reason.text;
  if (!why.ends_with('.')) why += '.';
  host.WriteLogLine(std::string(kRestoreFailure) + " " + why);
  host.ShowBox(std::string(kRestoreFailure) + "\r\n\r\n" +
                   (reason.disk_full ? DiskFullRestoreText(database_folder) : why),
               "Error..", Icon::kError);
}

void ShowEngineLogLine(ClipStoreHost& host, const std::string& line) {
  host.ShowStatusMessage(line);
  host.WriteLogLine(line);
}

}  // namespace

std::string ClipStore::GetBackupFolder() {
  // An empty setting means the default; a backslash from a hand-edited file is a delimiter.
  std::string setting = host_.OptionText("acEditBackupDirectory");
  if (setting.empty()) setting = kDefaultBackupFolder;
  for (char& c : setting) {
    if (c == '\\') c = '/';
  }
  KV_AddTrailingBackslash(setting);
  std::string folder = setting;
  if (setting.front() != '/' && FolderExists(config_dir_ + setting)) folder = config_dir_ + setting;
  if (!FolderExists(folder)) folder = config_dir_ + kDefaultBackupFolder + "/";
  KV_AddTrailingBackslash(folder);
  return folder;
}

bool ClipStore::DoBackupMove(std::string& file_path) {
  // This backup is the newer one: a background backup still under way would replace it when
  // it ends in the same second, with older rows.
  StopBackupMove();
  host_.ShowProgressMessage("Performing Backup Maintenance..");
  file_path.clear();
  std::string failure;
  std::optional<FailureReason> engine_failure;
  std::string folder;
  bool done = false;
  Reported(host_, "EX40", "EX41", "DoBackupMove", [&] {
    const std::string moment = classlib::FormatDateTime("c", host_.GetCurrentDateTime());
    folder = GetBackupFolder();
    if (!FolderExists(folder)) {
      failure = kMissingFolderFailure;
    } else if (WriteBackupFile(moment, file_path)) {
      done = true;
    } else {
      engine_failure = ReasonOf(LEDRADatabase.LastMaintenanceFailure());
    }
  });
  // A failed attempt waits the full interval too.
  host_.SetLastRunTime(Step::kBackup, host_.GetCurrentDateTime());
  // The status line says how it ended (a reported exception has put its error there).
  if (done) {
    host_.ShowStatusMessage("Completed Backup Maintenance.");
  } else if (engine_failure) {
    ReportBackupFailure(host_, folder, *engine_failure);
  } else if (!failure.empty()) {
    host_.ShowStatusMessage(failure);
    host_.ShowBox(failure, "Error..", Icon::kError);
  }
  return done;
}

bool ClipStore::WriteBackupFile(const std::string& moment, std::string& file_path) {
  const std::string path = GetBackupFolder() + BackupFileName(moment);
  // Written under a name of its own until whole: a failed backup deletes what it wrote, which
  // must not be an earlier backup made in the same second.
  const std::string part = path + kPartSuffix;
  if (!LEDRADatabase.Backup(part, BackupDescription(moment), kBackupCompression,
                            BackupTables())) {
    return false;
  }
  if (!os::RenameFile(part, path)) {
    os::DeleteFile(part);
    throw classlib::Exception("Cannot rename the backup file " + part + " to " + path);
  }
  file_path = path;
  return true;
}

void ClipStore::RotateBackups() {
  // The oldest backups may be the only good ones left.
  if (damage_found_) return;
  const std::string folder = GetBackupFolder();
  if (!FolderExists(folder)) return;
  if (!host_.OptionChecked("CheckBoxKeepXBackups")) return;
  const auto keep = static_cast<std::size_t>(
      std::max<std::int64_t>(host_.OptionNumber("acNumberEditKeepXBackups"), 0));
  const std::vector<std::string> oldest_first =
      Kvb_MatchingFilesOldestFirst(folder, kOwnBackupMask);
  if (oldest_first.size() <= keep) return;
  // The newest backup that would restore stays whatever its age: the newer ones may all be of
  // a database damaged meanwhile, or cut short.
  std::string spared;
  for (auto name = oldest_first.rbegin(); name != oldest_first.rend(); ++name) {
    if (BackupVerifies(folder + *name)) {
      spared = *name;
      break;
    }
  }
  for (std::size_t i = 0; i + keep < oldest_first.size(); ++i) {
    if (oldest_first[i] == spared) continue;
    if (!os::DeleteFile(folder + oldest_first[i])) {
      host_.WriteLogLine("Cannot remove the old backup " + folder + oldest_first[i]);
    }
  }
}

bool ClipStore::StartBackupMove(classlib::MessageLoop& loop) {
  StopBackupMove();
  if (damage_found_) {
    host_.ShowStatusMessage(kDamagedNoBackup);
    return false;
  }
  host_.ShowStatusMessage("Performing Backup Maintenance..");
  std::string failure;
  std::optional<FailureReason> snapshot_failure;
  std::string folder;
  Reported(host_, "EX40", "EX41", "DoBackupMove", [&] {
    const std::string moment = classlib::FormatDateTime("c", host_.GetCurrentDateTime());
    folder = GetBackupFolder();
    if (!FolderExists(folder)) {
      failure = kMissingFolderFailure;
      return;
    }
    std::unique_ptr<BackupStagingFolder> staging;
    dbe::TBackupSnapshot snapshot;
    try {
      staging = std::make_unique<BackupStagingFolder>(DatabaseFolder() + kSnapshotFolder);
      LEDRADatabase.SnapshotForBackup(staging->Folder(), BackupDescription(moment),
                                      BackupTables(), snapshot);
    } catch (const std::exception&) {
      snapshot_failure = ReasonOf(std::current_exception());
      return;
    }
    const std::uint64_t generation = ++backup_generation_;
    const std::weak_ptr<ClipStore*> self = self_;
    BackgroundBackup::Reports reports;
    reports.progress = [&loop, self, generation](std::int32_t percent) {
      loop.Post([self, generation, percent] {
        if (const auto store = self.lock()) (*store)->ShowBackupMoveProgress(generation, percent);
      });
    };
    reports.finished = [&loop, self, generation](const std::string& error, bool disk_full) {
      loop.Post([self, generation, error, disk_full] {
        if (const auto store = self.lock()) {
          (*store)->FinishBackupMove(generation, error, disk_full);
        }
      });
    };
    background_backup_ =
        std::make_unique<BackgroundBackup>(std::move(staging), std::move(snapshot),
                                           folder + BackupFileName(moment), kBackupCompression,
                                           std::move(reports));
  });
  // A failed attempt waits the full interval too.
  host_.SetLastRunTime(Step::kBackup, host_.GetCurrentDateTime());
  if (!failure.empty()) {
    host_.ShowStatusMessage(failure);
    host_.ShowBox(failure, "Error..", Icon::kError);
  } else if (snapshot_failure) {
    ReportBackupFailure(host_, folder, *snapshot_failure);
  }
  return background_backup_ != nullptr;
}

void ClipStore::StopBackupMove() {
  if (background_backup_ == nullptr) return;
  background_backup_->RequestStop();
  background_backup_.reset();
  host_.ShowStatusMessage("Backup Maintenance stopped.");
}

void ClipStore::RemoveStaleBackupParts() {
  if (background_backup_ != nullptr) return;
  const std::string suffix = std::string(kBackupExtension) + kPartSuffix;
  std::filesystem::path folder;
  try {
    folder = os::ToNativePath(GetBackupFolder());
  } catch (const std::exception&) {
    return;
  }
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!name.starts_with(kBackupPrefix) || !name.ends_with(suffix)) continue;
    std::error_code ignored;
    if (entry->is_regular_file(ignored)) std::filesystem::remove(entry->path(), ignored);
  }
}

void ClipStore::ShowBackupMoveProgress(std::uint64_t generation, std::int32_t percent) {
  if (generation != backup_generation_ || background_backup_ == nullptr) return;
  host_.ShowStatusMessage("Performing Backup Maintenance.. " + std::to_string(percent) + "%");
}

void ClipStore::FinishBackupMove(std::uint64_t generation, const std::string& error,
                                 bool disk_full) {
  if (generation != backup_generation_ || background_backup_ == nullptr) return;
  // The worker has posted its last message: joining it does not wait.
  background_backup_.reset();
  if (error.empty()) {
    host_.ShowStatusMessage("Completed Backup Maintenance.");
    Reported(host_, "EX40", "EX41", "RotateBackups", [&] { RotateBackups(); });
    return;
  }
  ReportBackupFailure(host_, GetBackupFolder(), FailureReason{error, disk_full});
}

bool ClipStore::BackupDatabaseNow(bool show_message) {
  std::string path;
  const bool done = DoBackupMove(path);
  if (done) {
    if (show_message) {
      host_.ShowBox("Your current database has been successfully backed up to:\r\n " + path + ".",
                    "Information", Icon::kInformation);
    }
    RotateBackups();
  }
  return done;
}

// The percentage is not shown: the step names the work.
void ClipStore::LEDRADatabaseBackupProgress(const std::string& step) {
  host_.ShowProgressMessage("Performing Backup Maintenance.. " + step);
}

void ClipStore::LEDRADatabaseRestoreProgress(const std::string& step) {
  host_.ShowProgressMessage("Performing Database Restore.. " + step);
}

void ClipStore::LEDRADatabaseBackupLog(const std::string& line) { ShowEngineLogLine(host_, line); }

void ClipStore::LEDRADatabaseRestoreLog(const std::string& line) { ShowEngineLogLine(host_, line); }

bool ClipStore::DoRestore() {
  host_.ShowProgressMessage("Performing DB Restore..");
  std::optional<FailureReason> failure;
  bool restored = false;
  bool taken_down = false;
  // Outlives the reconnection below, which takes the database off the staged copy.
  std::optional<RestoreStaging> staging;
  std::string chosen;
  Reported(host_, "EX42", "EX43", "DoRestore", [&] {
    const std::optional<std::string> source = host_.ChooseBackupFile(GetBackupFolder());
    if (!source) {
      // Nothing is under way any more: the status line shows the clip view again.
      host_.UpdateStatusBar();
      return;
    }
    chosen = *source;
    PostPending(TableClips);
    PostPending(TableGroups);
    host_.SetGroupTreeEnabled(false);
    host_.SetClipGridEnabled(false);
    taken_down = true;
    LEDRADatabase.SetConnected(false);
    LEDRASession.SetActive(false);
    DataSourceClips.SetEnabled(false);
    DataSourceGroups.SetEnabled(false);
    TableClips.SetActive(false);
    TableGroups.SetActive(false);
    CheckReadableFile(*source);
    // The backup is restored into a folder of its own and checked there: any file the user
    // picks, a table file of the database folder too, is only read, and the live tables are
    // replaced only by a whole backup of both tables that verify clean.
    staging.emplace(DatabaseFolder());
    LEDRADatabase.SetDirectory(staging->Folder());
    LEDRADatabase.SetConnected(true);
    if (!LEDRADatabase.Restore(*source, BackupTables())) {
      failure = ReasonOf(LEDRADatabase.LastMaintenanceFailure());
      return;
    }
    if (std::string fault = StagedTablesFault(*staging); !fault.empty()) {
      failure = FailureReason{std::move(fault)};
      return;
    }
    LEDRADatabase.SetConnected(false);
    try {
      staging->PutInPlace(BackupTables());
    } catch (const std::filesystem::filesystem_error& error) {
      throw classlib::Exception("Cannot put the restored tables in place: " +
                                std::string(error.what()));
    }
    restored = true;
  });
  // Whatever failed above, the program gets its database and tables back.
  if (taken_down) {
    Reported(host_, "EX42", "EX43", "DoRestore", [&] { ReconnectAfterRestore(); });
  }
  if (!restored && failure) ReportRestoreFailure(host_, DatabaseFolder(), chosen, *failure);
  return restored;
}

std::string ClipStore::StagedTablesFault(const RestoreStaging& staging) {
  for (const std::string& table : BackupTables()) {
    if (!staging.HoldsTable(table)) return "it holds no table " + table + ".";
  }
  // A file that restored whole can still hold a damaged table; the engine's error on such a
  // table says no more than a failed check.
  const std::pair<dbc::TLEDRATable*, const char*> tables[] = {{&TableClips, kClipTableName},
                                                              {&TableGroups, kGroupTableName}};
  for (const auto& [table, name] : tables) {
    bool sound = false;
    try {
      sound = table->VerifyTable();
    } catch (const std::exception&) {
      // Counted as damaged.
    }
    if (!sound) return std::string("its table ") + name + " is damaged.";
  }
  return {};
}

bool ClipStore::RestoreDatabaseBackupAsked() {
  const std::string caption = "Confirmation Request/Warning..";
  if (!host_.AskYesNo("Restoring a backup will overwrite all current data.\r\nAre you sure you "
                      "want to do this?",
                      caption, Icon::kWarning)) {
    return false;
  }
  if (host_.AskYesNo("Would you like to backup current database first before the restore "
                     "attempt?",
                     caption, Icon::kQuestion)) {
    std::string path;
    if (!DoBackupMove(path)) return false;
    host_.ShowBox("Your current database has been successfully backed up to:\r\n " + path +
                      ".\r\n\r\nIn the next dialog you will select the older backup to "
                      "RESTORE from.",
                  "Information..", Icon::kInformation);
  }
  return DoRestore();
}

void ClipStore::ReconnectAfterRestore() {
  // A restore that stopped part-way may have left the database on its staging folder.
  LEDRADatabase.SetConnected(false);
  LEDRADatabase.SetDirectory(DatabaseFolder());
  LEDRADatabase.SetConnected(true);
  DataSourceClips.SetEnabled(true);
  DataSourceGroups.SetEnabled(true);
  TableClips.Open();
  TableGroups.Open();
  host_.SetGroupTreeEnabled(true);
  host_.SetClipGridEnabled(true);
  RefreshCurrentGroup();
}

}  // namespace clipstore
