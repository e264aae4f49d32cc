// One operating-system file's bytes as they were at a moment, readable while this process goes
// on writing the file: the file is kept open read-only (so that deleting, renaming or replacing
// its name takes nothing away), and before a write of this process changes a block that lay
// inside the file's size at the moment, the block's old bytes go to a side file (TCopyBeforeWrite
// calls Preserve). Reads take each block from the side file when it was preserved, else from
// the kept file.
// Thread-safety: Preserve and ReadAt may run on different threads; each block's check and read,
// and each preservation, hold the file's mutex, so a read never sees a block between its
// preservation and the write that follows it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/os/file_descriptor.h"
#include "platform/os/range_lock.h"

namespace dbe {

// Bytes of a block preserved once, before the first write over it; the side file holds whole
// blocks (the last one of a file cut at its size).
inline constexpr std::int64_t kPreservedBlockBytes = 65536;

// The file the preserved blocks of one snapshot go to, created exclusively and deleted with the
// object. Appends from any thread: each takes its own place.
class TSnapshotSideFile {
 public:
  // Raises std::system_error when the file cannot be made (a name that is taken included).
  explicit TSnapshotSideFile(std::string path);
  ~TSnapshotSideFile();
  TSnapshotSideFile(const TSnapshotSideFile&) = delete;
  TSnapshotSideFile& operator=(const TSnapshotSideFile&) = delete;

  // The offset the bytes were put at; -1 on failure (errno set).
  std::int64_t Append(const void* bytes, std::int64_t count);
  // False unless every byte was read.
  bool ReadAt(void* bytes, std::int64_t count, std::int64_t offset) const;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  os::FileDescriptor fd_;
  std::atomic<std::int64_t> end_ = 0;
};

class TFileSnapshot {
 public:
  // Keeps the file that kept refers to, whose first size_bytes are the snapshot's.
  // Requires: kept is open for reading and refers to the file identity names.
  TFileSnapshot(os::FileIdentity identity, os::FileDescriptor kept, std::int64_t size_bytes,
                TSnapshotSideFile& side_file);
  TFileSnapshot(const TFileSnapshot&) = delete;
  TFileSnapshot& operator=(const TFileSnapshot&) = delete;

  const os::FileIdentity& Identity() const { return identity_; }
  std::int64_t Size() const { return size_bytes_; }

  // Before [offset, end) of the file is written (end: where a cut ends it, or the largest
  // offset): keeps each block of the range below Size() not kept yet. Never throws; a block
  // that cannot be kept makes every later ReadAt fail, never the write.
  void Preserve(std::int64_t offset, std::int64_t end) noexcept;

  // The snapshot's bytes [offset, offset + count). Raises std::system_error when they cannot be
  // read, or were lost (a block could not be preserved, the file was cut by another process).
  // Requires: offset + count <= Size().
  void ReadAt(void* bytes, std::int64_t count, std::int64_t offset) const;

 private:
  // Requires: mutex_ is held.
  bool PreserveBlock(std::int64_t block_no);

  const os::FileIdentity identity_;
  const os::FileDescriptor kept_;
  const std::int64_t size_bytes_;
  TSnapshotSideFile& side_file_;
  mutable std::mutex mutex_;
  // Block number -> offset of its old bytes in the side file.
  std::unordered_map<std::int64_t, std::int64_t> preserved_;
  int lost_error_ = 0;  // the errno of the first block that could not be kept; 0: none
};

}  // namespace dbe
