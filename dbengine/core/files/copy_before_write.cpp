#include "dbengine/core/files/copy_before_write.h"

#include <algorithm>
#include <utility>

#include "dbengine/core/files/engine_paths.h"
#include "platform/os/descriptor_io.h"

namespace dbe {

TCopyBeforeWrite& TCopyBeforeWrite::Instance() {
  // Never destroyed: a snapshot owned by an object in static storage may be detached during
  // exit, in an order no static of this file could be sure to outlive.
  union Storage {
    Storage() : table() {}
    ~Storage() {}
    TCopyBeforeWrite table;
  };
  static Storage storage;
  return storage.table;
}

void TCopyBeforeWrite::Attach(TFileSnapshot& snapshot) {
  std::lock_guard guard(mutex_);
  attached_.push_back(&snapshot);
  attached_count_.store(static_cast<int>(attached_.size()), std::memory_order_release);
}

void TCopyBeforeWrite::Detach(const TFileSnapshot& snapshot) noexcept {
  std::lock_guard guard(mutex_);
  std::erase(attached_, &snapshot);
  attached_count_.store(static_cast<int>(attached_.size()), std::memory_order_release);
}

void TCopyBeforeWrite::PreserveInSnapshots(const os::FileIdentity& file, std::int64_t offset,
                                           std::int64_t end) noexcept {
  std::lock_guard guard(mutex_);
  for (TFileSnapshot* snapshot : attached_) {
    if (snapshot->Identity() == file) snapshot->Preserve(offset, end);
  }
}

TSnapshotFileSet::TSnapshotFileSet(std::string side_file_path)
    : side_file_(std::move(side_file_path)) {}

TSnapshotFileSet::~TSnapshotFileSet() {
  // Detached before the side file and the kept descriptors go.
  for (const std::unique_ptr<TFileSnapshot>& file : files_) {
    TCopyBeforeWrite::Instance().Detach(*file);
  }
}

const TFileSnapshot* TSnapshotFileSet::Keep(const std::string& path,
                                            const os::FileIdentity& identity,
                                            std::int64_t size_bytes) {
  // A plain open of the name: no share claim, so the engine's exclusive opens, deletes and
  // renames of the file go on as before.
  os::FileDescriptor kept =
      os::OpenExistingFile(ForwardSlashesToBackslashes(path), os::FileAccess::kRead);
  if (!kept.IsOpen() || os::IdentifyFile(kept.Get()) != identity) return nullptr;
  files_.reserve(files_.size() + 1);
  files_.push_back(
      std::make_unique<TFileSnapshot>(identity, std::move(kept), size_bytes, side_file_));
  TCopyBeforeWrite::Instance().Attach(*files_.back());
  return files_.back().get();
}

}  // namespace dbe
