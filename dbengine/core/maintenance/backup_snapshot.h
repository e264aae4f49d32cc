// A backup taken in two halves, so that the slow half can leave the engine's thread: a
// snapshot of the tables' files, taken while no session writes to the directory
// (TDataDirectory::SnapshotForBackup, quick), and the backup file written from that snapshot
// (WriteBackupFromSnapshot), which touches nothing of the engine (plain file reads and writes
// and zlib only), so any thread may run it. The file is byte for byte the one
// TDataDirectory::Backup writes of the same tables at the snapshot's moment.
//
// The snapshot copies nothing up front: it keeps each operating-system file open and its size,
// and while it lives, every write of this process into one of those files first puts the old
// bytes it would overwrite into a side file in the staging folder (copy_before_write.h). Only
// a file that is no operating-system file (an in-memory table) is copied into the staging
// folder. Writes of other processes are not seen: the program is the database's only user.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/core/files/copy_before_write.h"
#include "dbengine/core/maintenance/backup_file_layout.h"

namespace dbe {

// One table file of the snapshot, in the backup's order: kept (Kept, owned by the snapshot's
// KeptFiles), or copied to StagedPath.
struct TBackupSnapshotFile {
  const TFileSnapshot* Kept = nullptr;
  std::string StagedPath;
  TBackupFileEntry Entry;
  bool DataFile = false;
};

// Move-only; destroying it (or moving another over it) detaches its files from the write path
// and deletes its side file.
struct TBackupSnapshot {
  TBackupHeader Header;
  std::vector<TBackupSnapshotFile> Files;
  // Null when no file was kept.
  std::unique_ptr<TSnapshotFileSet> KeptFiles;
};

// The side file's name in the staging folder.
inline constexpr char kSnapshotSideFileName[] = "preserved_blocks.side";

// Called with the whole percentage of the snapshot's bytes written, each time it grows; false
// stops the write.
using TBackupWriteProgress = std::function<bool(std::int32_t percent)>;

enum class TBackupWriteResult { kWritten, kStopped };

// Writes the backup at the compression level (0-9; the engine's default zlib compression) to
// backup_file_name + ".part", created exclusively, and renames it to backup_file_name when
// whole, replacing a file of that name as TDataDirectory::Backup does. Raises std::system_error or std::runtime_error with the
// reason. A write that fails or is stopped leaves neither file.
TBackupWriteResult WriteBackupFromSnapshot(const TBackupSnapshot& snapshot,
                                           const std::string& backup_file_name,
                                           std::uint8_t level,
                                           const TBackupWriteProgress& progress);

}  // namespace dbe
