// A backup taken in two halves, so that the slow half can leave the engine's thread: a
// snapshot of the tables' files, copied plainly into a staging folder while no session writes
// to the directory (TDataDirectory::SnapshotForBackup, quick), and the backup file written from
// that snapshot (WriteBackupFromSnapshot), which touches nothing of the engine (plain file reads
// and writes and zlib only), so any thread may run it. The file is byte for byte the one
// TDataDirectory::Backup writes of the same tables at the snapshot's moment.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dbengine/core/maintenance/backup_file_layout.h"

namespace dbe {

// One table file of the snapshot, in the backup's order.
struct TBackupSnapshotFile {
  std::string StagedPath;
  TBackupFileEntry Entry;
  bool DataFile = false;
};

struct TBackupSnapshot {
  TBackupHeader Header;
  std::vector<TBackupSnapshotFile> Files;
};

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
