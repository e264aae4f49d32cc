// Backing the clip database up into one dated file, rotating old backups away, and restoring a
// chosen backup over both tables.
#include <filesystem>
#include <system_error>

#include "clipstore/clip_store.h"
#include "clipstore/error_reports.h"
#include "platform/classlib/date_time_format.h"
#include "platform/classlib/exception.h"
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
constexpr std::uint8_t kBackupCompression = 6;
constexpr char kDefaultBackupFolder[] = "Backups";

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
  host_.ShowStatusMessage("Performing Backup Maintenance..");
  file_path.clear();
  std::string failure;
  bool done = false;
  Reported(host_, "EX40", "EX41", "DoBackupMove", [&] {
    const std::string moment = classlib::FormatDateTime("c", host_.GetCurrentDateTime());
    const std::string name = kBackupPrefix + Kvb_SafeFilename(moment, true) + kBackupExtension;
    const std::string description = "Daily Backup for " + moment;
    const std::string folder = GetBackupFolder();
    if (!FolderExists(folder)) {
      failure = "Database Backup failed - the .Backups directory does not exist; please fix on "
                "options page or reinstall.";
    } else if (LEDRADatabase.Backup(folder + name, description, kBackupCompression,
                                    BackupTables())) {
      file_path = folder + name;
      done = true;
    } else {
      failure = "Ledra Backup failed - your database was *NOT* backed up.";
    }
  });
  // A failed attempt waits the full interval too.
  host_.SetLastRunTime(Step::kBackup, host_.GetCurrentDateTime());
  // The status line says how it ended (a reported exception has put its error there).
  if (done) {
    host_.ShowStatusMessage("Completed Backup Maintenance.");
  } else if (!failure.empty()) {
    host_.ShowStatusMessage(failure);
    host_.ShowBox(failure, "Error..", Icon::kError);
  }
  return done;
}

void ClipStore::RotateBackups() {
  const std::string folder = GetBackupFolder();
  if (!FolderExists(folder)) return;
  if (host_.OptionChecked("CheckBoxKeepXBackups")) {
    const std::int64_t keep = host_.OptionNumber("acNumberEditKeepXBackups");
    Kvb_DeleteOldestFiles(folder, kOwnBackupMask, static_cast<int>(std::max<std::int64_t>(keep, 0)));
  }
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

bool ClipStore::DoRestore() {
  host_.ShowStatusMessage("Performing DB Restore..");
  std::string failure;
  bool restored = false;
  bool taken_down = false;
  Reported(host_, "EX42", "EX43", "DoRestore", [&] {
    const std::optional<std::string> source = host_.ChooseBackupFile(GetBackupFolder());
    if (!source) return;
    const std::filesystem::path source_path(*source);
    const std::string database_folder = config_dir_ + "Database/";
    const std::string target = database_folder + source_path.filename().string();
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
    // The engine restores from the copy in the database folder. A copy that fails is an error
    // of its own, not a restore of whatever file was there before.
    std::error_code error;
    if (!std::filesystem::equivalent(source_path, target, error)) {
      std::filesystem::copy_file(source_path, target,
                                 std::filesystem::copy_options::overwrite_existing, error);
      if (error) {
        throw classlib::Exception("Cannot copy the backup file " + *source + " to " + target +
                                  ": " + error.message());
      }
    }
    LEDRADatabase.SetDirectory(database_folder);
    LEDRADatabase.SetConnected(true);
    if (LEDRADatabase.Restore(target, BackupTables())) {
      restored = true;
    } else {
      failure = "Ledra Restore failed - your database was *NOT* restored.";
    }
  });
  // Whatever failed above, the program gets its database and tables back.
  if (taken_down) {
    Reported(host_, "EX42", "EX43", "DoRestore", [&] { ReconnectAfterRestore(); });
  }
  if (!restored && !failure.empty()) host_.ShowBox(failure, "Error..", Icon::kError);
  return restored;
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
  if (!LEDRADatabase.Connected()) {
    LEDRADatabase.SetDirectory(config_dir_ + "Database/");
    LEDRADatabase.SetConnected(true);
  }
  DataSourceClips.SetEnabled(true);
  DataSourceGroups.SetEnabled(true);
  TableClips.Open();
  TableGroups.Open();
  host_.SetGroupTreeEnabled(true);
  host_.SetClipGridEnabled(true);
  RefreshCurrentGroup();
}

}  // namespace clipstore
