// A backup file written from a snapshot of the tables on a worker thread of its own (zlib and
// plain file I/O only, nothing of the engine, so the GUI thread goes on with the live tables
// meanwhile). The object owns the snapshot, its staging folder and the thread: destroying it
// stops the write, waits for the thread, detaches the snapshot from the tables' writes and
// removes the staging folder, and a stopped write leaves no backup file. The reports are called on the worker thread and must only hand their news on
// (post it to the GUI thread); no exception leaves the thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "dbengine/core/maintenance/backup_snapshot.h"

namespace clipstore {

// A folder of its own for one snapshot, cleared of any leftover of an interrupted run when
// made and removed with everything in it when the object goes.
class BackupStagingFolder {
 public:
  // Throws std::filesystem::filesystem_error when the folder cannot be made.
  explicit BackupStagingFolder(std::string folder);
  // Never throws.
  ~BackupStagingFolder();
  BackupStagingFolder(const BackupStagingFolder&) = delete;
  BackupStagingFolder& operator=(const BackupStagingFolder&) = delete;

  // Ends with a delimiter.
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};

class BackgroundBackup {
 public:
  struct Reports {
    // The whole percentage written so far, as it grows.
    std::function<void(std::int32_t percent)> progress;
    // Once, when the write has ended other than by a stop: an empty text when the backup file
    // is whole, else the reason it failed, and whether that was a disk with no room left.
    std::function<void(const std::string& error, bool disk_full)> finished;
  };

  // Starts the worker at once.
  BackgroundBackup(std::unique_ptr<BackupStagingFolder> staging, dbe::TBackupSnapshot snapshot,
                   std::string backup_file_name, std::uint8_t level, Reports reports);
  // Stops the write and waits for the worker.
  ~BackgroundBackup() = default;
  BackgroundBackup(const BackgroundBackup&) = delete;
  BackgroundBackup& operator=(const BackgroundBackup&) = delete;

  // Any thread: asks the worker to stop at its next chunk, without waiting.
  void RequestStop() { worker_.request_stop(); }
  const std::string& BackupFileName() const { return backup_file_name_; }

 private:
  void Run(std::stop_token stop) noexcept;

  // Removed after the worker has ended and the snapshot (whose side file it holds) has gone.
  std::unique_ptr<BackupStagingFolder> staging_;
  dbe::TBackupSnapshot snapshot_;
  std::string backup_file_name_;
  std::uint8_t level_;
  Reports reports_;
  // Last: started once the members above are set, and stopped and joined before they go.
  std::jthread worker_;
};

}  // namespace clipstore
