// The backup writer's worker thread and the staging folder it reads from.
#include "clipstore/background_backup.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "clipstore/disk_full.h"
#include "platform/os/files.h"

namespace clipstore {

// The folder is program text (Windows-1252 with escapes); the file system takes its UTF-8 name.
BackupStagingFolder::BackupStagingFolder(std::string folder) : folder_(std::move(folder)) {
  if (!folder_.ends_with('/')) folder_ += '/';
  const std::filesystem::path native = os::ToNativePath(folder_);
  std::filesystem::remove_all(native);
  std::filesystem::create_directories(native);
}

BackupStagingFolder::~BackupStagingFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(os::ToNativePath(folder_), ignored);
}

BackgroundBackup::BackgroundBackup(std::unique_ptr<BackupStagingFolder> staging,
                                   dbe::TBackupSnapshot snapshot, std::string backup_file_name,
                                   std::uint8_t level, Reports reports)
    : staging_(std::move(staging)),
      snapshot_(std::move(snapshot)),
      backup_file_name_(std::move(backup_file_name)),
      level_(level),
      reports_(std::move(reports)),
      worker_([this](std::stop_token stop) { Run(std::move(stop)); }) {}

void BackgroundBackup::Run(std::stop_token stop) noexcept {
  std::string error;
  bool disk_full = false;
  try {
    const auto progress = [&](std::int32_t percent) {
      if (stop.stop_requested()) return false;
      if (reports_.progress) reports_.progress(percent);
      return !stop.stop_requested();
    };
    if (dbe::WriteBackupFromSnapshot(snapshot_, backup_file_name_, level_, progress) ==
        dbe::TBackupWriteResult::kStopped) {
      return;
    }
  } catch (...) {
    const FailureReason reason = ReasonOf(std::current_exception());
    error = reason.text;
    disk_full = reason.disk_full;
  }
  try {
    if (reports_.finished) reports_.finished(error, disk_full);
  } catch (...) {
    // Nothing crosses the thread; the owner learns no more than that the worker ended.
  }
}

}  // namespace clipstore
