// The backup a repair makes first. A damaged table may not open, and then it cannot go into a
// backup file: its files are copied as they are instead, so that nothing the repair drops is
// lost, and the box says so.
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "clipstore/clip_store.h"
#include "platform/classlib/date_time_format.h"
#include "platform/os/files.h"
#include "util/kv_existence.h"
#include "util/kv_safe_filename.h"

namespace clipstore {
namespace {

using BoxIcon = ClipStoreHost::BoxIcon;

constexpr char kDamagedFilesPrefix[] = "QvnDbDamaged_";
constexpr char kNotBackedUp[] = "Ledra Backup failed - your database was *NOT* backed up.";

// Whether the file belongs to one of the tables: its name without the extension is the
// table's, as the file system spells it.
bool IsClipStoreTableFile(const std::filesystem::path& file, const std::string& clip_table,
                 const std::string& group_table) {
  const std::string stem = file.stem().string();
  return stem == clip_table || stem == group_table;
}

}  // namespace

bool ClipStore::BackupBeforeRepair() {
  StopBackupMove();
  const std::string moment = classlib::FormatDateTime("c", host_.GetCurrentDateTime());
  const std::string folder = GetBackupFolder();
  std::string engine_failure;
  if (KV_FolderExists(folder.c_str())) {
    std::string path;
    try {
      if (WriteBackupFile(moment, path)) {
        host_.ShowBox("Your current database has been successfully backed up to:\r\n " + path +
                          ".",
                      "Information", BoxIcon::kInformation);
        return true;
      }
      engine_failure = "the backup did not complete";
    } catch (const std::exception& error) {
      engine_failure = error.what();
    }
  }
  // A missing folder is the user's setting to fix: DoBackupMove says so.
  if (engine_failure.empty()) {
    std::string path;
    return DoBackupMove(path);
  }
  const std::string copy_folder = folder + kDamagedFilesPrefix + Kvb_SafeFilename(moment, true);
  std::error_code error;
  const std::filesystem::path target = os::ToNativePath(copy_folder);
  std::filesystem::create_directory(target, error);
  for (std::filesystem::directory_iterator entry(os::ToNativePath(DatabaseFolder()), error), end;
       !error && entry != end; entry.increment(error)) {
    if (!entry->is_regular_file() ||
        !IsClipStoreTableFile(entry->path(), kClipTableName, kGroupTableName)) {
      continue;
    }
    std::filesystem::copy_file(entry->path(), target / entry->path().filename(),
                               std::filesystem::copy_options::overwrite_existing, error);
  }
  host_.SetLastRunTime(ClipStoreHost::MaintenanceStep::kBackup, host_.GetCurrentDateTime());
  if (error) {
    const std::string text = std::string(kNotBackedUp) + "\r\n\r\nThe damaged tables could " +
                             "not be read (" + engine_failure + "), and copying their files " +
                             "failed: " + error.message() + ".";
    host_.WriteLogLine(text);
    host_.ShowBox(text, "Error..", BoxIcon::kError);
    return false;
  }
  const std::string text =
      "The damaged tables could not be read into a backup (" + engine_failure +
      ").\r\n\r\nTheir files were copied as they are to:\r\n " + copy_folder + ".";
  host_.WriteLogLine(text);
  host_.ShowBox(text, "Information", BoxIcon::kInformation);
  return true;
}

}  // namespace clipstore
