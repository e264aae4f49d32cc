// Reads that the table's caches serve without a read lock round trip: one read of the data
// file's change counter stands in for taking the lock, rereading the header and giving the lock
// back. The caches hold what the files held under the last counter seen under a lock, and a
// writer moves the counter before it gives up its write lock, so while the counter reads the
// same nothing committed since. A writer still at work has not moved it yet, but the caches
// never hold its half-written bytes: any read of a file waits for the lock. That needs one page
// cache for every process, which a network file system's clients do not share.
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/core/files/base_file.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {
namespace {

bool LiesOnNetworkFileSystem(const TEngineFile& file) {
  return file.File != nullptr && file.File->OnNetworkFileSystem;
}

}  // namespace

bool TDataTable::BeginCachedRead() {
  if (TableLocks == nullptr || TableLocked || TableLockKept || InTransaction || IsRemote()) {
    return false;
  }
  // A lock of this session already keeps writers out (or is a writer's): the usual way serves.
  if (TableLocks->Flags != 0 || cached_read_ != TCachedRead::kNone) return false;
  if (!data_file_->Opened || data_file_->DirtyCount() > 0) return false;
  if (index_file_->Opened && index_file_->DirtyCount() > 0) return false;
  if (HasBlobFields() && blob_file_->Opened && blob_file_->DirtyCount() > 0) return false;
  if (LiesOnNetworkFileSystem(*data_file_) || LiesOnNetworkFileSystem(*index_file_) ||
      (HasBlobFields() && LiesOnNetworkFileSystem(*blob_file_))) {
    return false;
  }
  if (!data_file_->ChangeCountUnmoved()) return false;
  cached_read_ = TCachedRead::kCachesOnly;
  return true;
}

void TDataTable::EndCachedRead() {
  const bool locked = cached_read_ == TCachedRead::kLocked;
  cached_read_ = TCachedRead::kNone;
  if (locked) TableLocks->ReadUnlock();
}

void TDataTable::BeforeFileRead() {
  if (cached_read_ != TCachedRead::kCachesOnly) return;
  cached_read_ = TCachedRead::kLocked;  // first: the counter's read below is a file read too
  cached_reads_under_lock_ = 0;
  TableLocks->ReadLock();
  // The caches are dropped by the read made again under the lock, not here: pages of the read
  // under way are still pinned.
  if (!data_file_->ChangeCountUnmoved()) throw TCachesOutdated{};
}

// Going back to the caches alone is sound: under the lock nothing moved the counter, so the
// caches still hold what the files held under it.
void TDataTable::CountCachedRead(std::int32_t reads_per_lock) {
  if (cached_read_ != TCachedRead::kLocked || ++cached_reads_under_lock_ < reads_per_lock) return;
  cached_read_ = TCachedRead::kCachesOnly;
  TableLocks->ReadUnlock();
}

}  // namespace dbe
