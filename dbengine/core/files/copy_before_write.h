// Copy-before-write for the snapshots of operating-system files this process holds: every write
// the engine's file primitives make (writes, gathered writes, cuts, the emptying of a create)
// first asks TCopyBeforeWrite, which hands the range to each live snapshot of that file
// (TFileSnapshot::Preserve). Files are told apart by device and inode, whatever name, open or
// file object a write comes through, so that a table closed and opened again is still seen.
// There is one table per process (writes of other processes are not seen); while it holds no
// snapshot, a write pays one atomic load. Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dbengine/core/files/file_snapshot.h"

namespace dbe {

class TCopyBeforeWrite {
 public:
  // The one table of the process; it lives until the process ends.
  static TCopyBeforeWrite& Instance();

  TCopyBeforeWrite() = default;
  TCopyBeforeWrite(const TCopyBeforeWrite&) = delete;
  TCopyBeforeWrite& operator=(const TCopyBeforeWrite&) = delete;

  // Some snapshot is kept: only then is a write's range worth working out.
  bool Active() const { return attached_count_.load(std::memory_order_acquire) != 0; }
  // Before this process writes [offset, end) of the file (end: kToTheEnd for a cut or an
  // emptying). Never throws.
  void BeforeWrite(const os::FileIdentity& file, std::int64_t offset, std::int64_t end) noexcept {
    if (Active()) PreserveInSnapshots(file, offset, end);
  }
  static constexpr std::int64_t kToTheEnd = std::numeric_limits<std::int64_t>::max();

  // Requires: the snapshot stays alive until Detach.
  void Attach(TFileSnapshot& snapshot);
  // Waits for a preservation under way into the snapshot. Never throws.
  void Detach(const TFileSnapshot& snapshot) noexcept;

 private:
  void PreserveInSnapshots(const os::FileIdentity& file, std::int64_t offset,
                           std::int64_t end) noexcept;

  std::atomic<int> attached_count_ = 0;
  std::mutex mutex_;  // guards attached_ and keeps a snapshot alive while it preserves
  std::vector<TFileSnapshot*> attached_;
};

// The snapshots of one moment: one side file, created exclusively at the path given, and the
// files kept, attached to the process's TCopyBeforeWrite from Keep until the object goes, when
// they are detached and the side file deleted.
class TSnapshotFileSet {
 public:
  // Raises std::system_error when the side file cannot be made.
  explicit TSnapshotFileSet(std::string side_file_path);
  ~TSnapshotFileSet();
  TSnapshotFileSet(const TSnapshotFileSet&) = delete;
  TSnapshotFileSet& operator=(const TSnapshotFileSet&) = delete;

  // Keeps the named file's first size_bytes as they are now, when the name opens the file of
  // that identity (the one the engine has open). Null when it cannot be kept.
  // Requires: every byte of it up to size_bytes is on the operating system's file.
  const TFileSnapshot* Keep(const std::string& path, const os::FileIdentity& identity,
                            std::int64_t size_bytes);

  const std::string& SideFilePath() const { return side_file_.Path(); }

 private:
  TSnapshotSideFile side_file_;
  std::vector<std::unique_ptr<TFileSnapshot>> files_;
};

}  // namespace dbe
