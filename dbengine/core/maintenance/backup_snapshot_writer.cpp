// Writing a backup file from a snapshot with plain file I/O and zlib, on any thread.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <span>
#include <stdexcept>
#include <system_error>

#include "dbengine/core/base/compression.h"
#include "dbengine/core/engine/file_copy.h"
#include "dbengine/core/maintenance/backup_snapshot.h"
#include "platform/os/descriptor_io.h"
#include "platform/os/file_descriptor.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"

namespace dbe {
namespace {

[[noreturn]] void RaiseFileError(const std::string& what, const std::string& path) {
  throw std::system_error(os::LastErrorCode(), std::generic_category(), what + " " + path);
}

// The backup under its temporary name: removed when the scope ends before Commit.
class TPartFile {
 public:
  TPartFile(std::string part_path, std::string final_path)
      : part_path_(std::move(part_path)), final_path_(std::move(final_path)),
        fd_(os::CreateNewFile(part_path_)) {
    if (!fd_.IsOpen()) RaiseFileError("Cannot create the backup file", part_path_);
  }
  ~TPartFile() {
    if (committed_) return;
    fd_.Close();
    os::DeleteFile(part_path_);
  }
  TPartFile(const TPartFile&) = delete;
  TPartFile& operator=(const TPartFile&) = delete;

  void Write(const void* bytes, std::size_t count) {
    if (os::WriteFully(fd_.Get(), bytes, static_cast<std::int64_t>(count)) !=
        static_cast<std::int64_t>(count)) {
      RaiseFileError("Cannot write the backup file", part_path_);
    }
  }
  void Write(const std::vector<std::uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }

  // The whole file goes to the disk before it takes its name, so the name never shows a part.
  void Commit() {
    if (!os::SyncDescriptor(fd_.Get()) || !fd_.Close()) {
      RaiseFileError("Cannot write the backup file", part_path_);
    }
    // A backup of the same name (the same second) is replaced, as the directory's own backup
    // replaces it.
    if (!os::RenameFile(part_path_, final_path_)) {
      RaiseFileError("Cannot name the backup file", final_path_);
    }
    committed_ = true;
  }

 private:
  std::string part_path_;
  std::string final_path_;
  os::FileDescriptor fd_;
  bool committed_ = false;
};

// Whole percentages of the snapshot's bytes; Advance is false once the caller asked to stop.
class TWriteProgress {
 public:
  TWriteProgress(const TBackupSnapshot& snapshot, const TBackupWriteProgress& report)
      : report_(report) {
    for (const TBackupSnapshotFile& file : snapshot.Files) total_ += file.Entry.Size;
  }
  bool Advance(std::int64_t bytes) {
    done_ += bytes;
    const auto percent = static_cast<std::int32_t>(
        total_ > 0 ? std::min<double>(100.0, std::floor(static_cast<double>(done_) * 100.0 /
                                                         static_cast<double>(total_)))
                   : 100.0);
    if (percent <= last_) return true;
    last_ = percent;
    return !report_ || report_(percent);
  }

 private:
  const TBackupWriteProgress& report_;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  std::int32_t last_ = -1;
};

// The snapshot's bytes of one file, chunk by chunk: from the kept file (its preserved blocks
// where this process has written since), else from the staged copy.
class TSnapshotFileReader {
 public:
  explicit TSnapshotFileReader(const TBackupSnapshotFile& file) : file_(file) {
    if (file_.Kept != nullptr) return;
    staged_ = os::OpenExistingFile(file_.StagedPath, os::FileAccess::kRead);
    if (!staged_.IsOpen()) RaiseFileError("Cannot read the staged table file", file_.StagedPath);
  }

  // The next count bytes.
  void Read(std::uint8_t* bytes, std::int64_t count) {
    if (file_.Kept != nullptr) {
      file_.Kept->ReadAt(bytes, count, offset_);
    } else {
      const std::int64_t got = os::ReadFully(staged_.Get(), bytes, count);
      if (got != count) {
        if (got >= 0) os::SetLastErrorCode(EIO);  // cut short since the snapshot
        RaiseFileError("Cannot read the staged table file", file_.StagedPath);
      }
    }
    offset_ += count;
  }

 private:
  const TBackupSnapshotFile& file_;
  os::FileDescriptor staged_;
  std::int64_t offset_ = 0;
};

// One file's copy as file_copy.h lays it out: plain, or the marker, the level and a zlib
// stream per chunk. False when stopped.
bool WriteCopy(TPartFile& backup, const TBackupSnapshotFile& file, std::uint8_t level,
               TWriteProgress& progress) {
  TSnapshotFileReader source(file);
  if (level != 0) {
    const auto header = CompressedCopyHeader(level);
    backup.Write(header.data(), header.size());
  }
  std::vector<std::uint8_t> chunk(kCopyChunkBytes);
  std::int64_t left = file.Entry.Size;
  while (left > 0) {
    const std::int64_t want = std::min<std::int64_t>(left, kCopyChunkBytes);
    source.Read(chunk.data(), want);
    const std::span<const std::uint8_t> bytes(chunk.data(), static_cast<std::size_t>(want));
    if (level == 0) {
      backup.Write(bytes.data(), bytes.size());
    } else {
      const std::vector<std::uint8_t> packed = CompressBuffer(bytes, level);
      const auto length = CopyChunkLength(static_cast<std::uint32_t>(packed.size()));
      backup.Write(length.data(), length.size());
      backup.Write(packed);
    }
    left -= want;
    if (!progress.Advance(want)) return false;
  }
  return true;
}

}  // namespace

TBackupWriteResult WriteBackupFromSnapshot(const TBackupSnapshot& snapshot,
                                           const std::string& backup_file_name,
                                           std::uint8_t level,
                                           const TBackupWriteProgress& progress) {
  if (level > 9) throw std::invalid_argument("compression level above 9");
  TPartFile backup(backup_file_name + ".part", backup_file_name);
  TWriteProgress written(snapshot, progress);
  backup.Write(EncodeBackupHeader(snapshot.Header));
  for (const TBackupSnapshotFile& file : snapshot.Files) {
    backup.Write(EncodeBackupFileEntry(file.Entry, file.DataFile));
    if (!WriteCopy(backup, file, level, written)) return TBackupWriteResult::kStopped;
  }
  backup.Commit();
  return TBackupWriteResult::kWritten;
}

}  // namespace dbe
