// Telling a full disk from other write failures of the clip database, and the words the
// program says for it in place of the engine's write error.
#pragma once

#include <exception>
#include <string>

namespace clipstore {

// What stopped a backup or a restore, in the engine's or the system's words, and whether it
// was a disk with no room left.
struct FailureReason {
  std::string text;
  bool disk_full = false;
};

// The reason of a caught failure; a null failure gives an empty text, one that is no standard
// exception or says nothing "unknown error".
FailureReason ReasonOf(const std::exception_ptr& failure);

// Whether the error is the engine's write error, or a system error of a plain file write, of a
// disk (or a quota, or a file-size limit) that has no room left.
bool IsDiskFull(const std::exception& error);

// The one box for a clip that could not be stored for want of room.
std::string DiskFullClipText(const std::string& database_folder);
// The one box for an edit of a stored clip that could not be written for want of room.
std::string DiskFullEditText(const std::string& database_folder);
// The one box for a pasted clip that could not be moved to the top for want of room.
std::string DiskFullPasteMoveText(const std::string& database_folder);
// Why a backup failed when the disk of its folder had no room for it.
std::string DiskFullBackupText(const std::string& backup_folder);
// Why a restore failed when the disk of the database had no room for the restored tables.
std::string DiskFullRestoreText(const std::string& database_folder);

}  // namespace clipstore
