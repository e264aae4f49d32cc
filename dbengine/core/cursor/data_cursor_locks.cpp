// The cursor's locks over the table state's, with the refresh each one that can reveal another
// session's change makes (by the table files' change counters); flushing and the table's size.
#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {
namespace {

// Refreshes when the lock reread changed headers or the stored counters differ.
void RefreshWhen(TDataCursor& cursor, bool changed) {
  if (changed || (!cursor.ChangeChecksOff && cursor.HasTableChanged())) cursor.ResetState();
}

}  // namespace

// --- Change detection -------------------------------------------------------------------------

void TDataCursor::StoreChangeCounts() {
  if (!Active() || remote_) return;
  change_counts_[0] = table_->DataFile().GetChangeCount();
  change_counts_[1] = table_->IndexFile().GetChangeCount();
  // The BLOB file's too where the table has no BLOB fields: its count then stays as it is.
  change_counts_[2] = table_->BlobFile().GetChangeCount();
}

bool TDataCursor::HasTableChanged() const {
  if (!Active() || table_->Exclusive || remote_) return false;
  return change_counts_[0] != table_->DataFile().GetChangeCount() ||
         change_counts_[1] != table_->IndexFile().GetChangeCount() ||
         change_counts_[2] != table_->BlobFile().GetChangeCount();
}

bool TDataCursor::CheckForChanges() {
  if (ChangeChecksOff || !HasTableChanged()) return false;
  StoreChangeCounts();
  return true;
}

bool TDataCursor::HasActiveCallbackFilter() const {
  return filter_hooks_ != nullptr && filter_hooks_->HasActiveCallbackFilter();
}

bool TDataCursor::RefreshForCallbacks() {
  if (!Active() || remote_ || refreshing_for_callbacks_ || filter_hooks_ == nullptr ||
      filter_hooks_->Building() || !filter_hooks_->HasActiveCallbackFilter()) {
    return false;
  }
  // The refresh reads, and those reads must not refresh again.
  refreshing_for_callbacks_ = true;
  try {
    ResetState();
  } catch (...) {
    refreshing_for_callbacks_ = false;
    throw;
  }
  refreshing_for_callbacks_ = false;
  return true;
}

void TDataCursor::RefreshForRead(bool changed) {
  // Mostly no filter at all: its hooks are not asked.
  if (filter_hooks_ == nullptr || !RefreshForCallbacks()) RefreshWhen(*this, changed);
}

void TDataCursor::ReadLockTableAnyCase() {
  if (!Active() || remote_) return;
  if (table_->InCachedRead() || (batch_holds_read_lock_ && table_->HoldsReadLock())) {
    // The cached read, or the batch's lock held throughout, stands for the lock: no other
    // process wrote meanwhile, but another cursor of this one may have.
    RefreshForRead(false);
    return;
  }
  batch_holds_read_lock_ = false;
  const bool changed = table_->BeginRead();
  RefreshForRead(changed);
  if (read_batches_ > 0 && table_->HoldsReadLock()) {
    batch_reads_left_ = BatchReadsPerLock();
    batch_holds_read_lock_ = true;
  }
}

std::int32_t TDataCursor::BatchReadsPerLock() const {
  const std::int32_t per_lock = std::max<std::int32_t>(1, GetSession().DataEngine().MaxReadLockCount);
  return std::max(1, table_->DataFile().State().RecordCount() / per_lock);
}

// A batch keeps the lock across reads; where it would give it up after each one (a small
// table), a read on the current caches saves the round trip as it does outside a batch.
bool TDataCursor::BeginCachedRead() {
  if (!MayReadCachesAlone()) return false;
  if (read_batches_ > 0 && BatchReadsPerLock() > 1) return false;
  if (!table_->BeginCachedRead()) return false;
  try {
    // Another cursor of this session may have written.
    RefreshForRead(false);
  } catch (...) {
    EndCachedRead();
    throw;
  }
  return true;
}

void TDataCursor::EndCachedRead() noexcept {
  try {
    table_->EndCachedRead();
  } catch (...) {
    // As for any read's end: giving up a read lock leaves the caller nothing to act on.
  }
}

bool TDataCursor::ReadLockTableUnchecked() {
  if (!Active() || remote_ || table_->InCachedRead()) return false;
  if (batch_holds_read_lock_ && table_->HoldsReadLock()) return false;
  batch_holds_read_lock_ = false;
  return table_->BeginRead();
}

void TDataCursor::ReadUnlockTableAnyCase() {
  if (!Active() || remote_) return;
  if (table_->InCachedRead()) {
    table_->CountCachedRead(BatchReadsPerLock());
    return;
  }
  if (batch_holds_read_lock_) {
    if (--batch_reads_left_ > 0) return;
    DropBatchReadLock();
    return;
  }
  table_->EndRead();
}

// A record whose read was put off is read while the batch's lock still holds.
void TDataCursor::DropBatchReadLock() {
  if (!table_->Exclusive) CompleteRecordLoadKeepingFailure();
  batch_holds_read_lock_ = false;
  table_->EndRead();
}

void TDataCursor::BeginReadBatch() { ++read_batches_; }

void TDataCursor::EndReadBatch() {
  if (read_batches_ == 0 || --read_batches_ > 0) return;
  if (!batch_holds_read_lock_) return;
  if (Active()) {
    DropBatchReadLock();
  } else {
    batch_holds_read_lock_ = false;
  }
}

void TDataCursor::WriteLockTable() {
  if (!Active()) return;
  if (batch_holds_read_lock_) DropBatchReadLock();
  RefreshWhen(*this, table_->BeginWrite());
}

void TDataCursor::WriteUnlockTable() {
  if (Active()) table_->EndWrite();
}

void TDataCursor::LockRecord(std::int32_t record_number) {
  if (!Active() || table_->Exclusive) return;
  if (record_number == 0) record_number = GetPhysicalRecordNumber();
  RefreshWhen(*this, table_->LockRecord(record_number));
}

void TDataCursor::UnlockRecord(std::int32_t record_number) {
  if (!Active() || table_->Exclusive) return;
  if (record_number == 0) record_number = GetPhysicalRecordNumber();
  table_->UnlockRecord(record_number);
}

bool TDataCursor::LockRecordForWrite(std::int32_t slot) {
  // No other code runs between the write's lock and its unlock: inside a transaction only the
  // kept lock they leave behind can be seen. BeginWrite has just taken the change counters in.
  if (Active() && !table_->Exclusive && table_->KeepRecordLockThroughWrite(slot)) return false;
  LockRecord(slot);
  return true;
}

void TDataCursor::LockRecordsAhead(std::int32_t first, std::int32_t last) {
  if (!Active() || remote_ || table_->Exclusive) return;
  table_->KeepRecordLocksAhead(first, last);
}

void TDataCursor::LockTable() {
  if (!Active() || table_->Exclusive) return;
  if (remote_) {
    // The server holds the lock; the table state only keeps the client's account of it.
    RemoteRequest(REQUEST_LOCKTABLE, false, {}, [&](TReplyReader& reply) { ReadReplyPosition(reply); });
    table_->LockTable();
    return;
  }
  RefreshWhen(*this, table_->LockTable());
}

void TDataCursor::UnlockTable() {
  if (!Active() || table_->Exclusive) return;
  if (remote_) RemoteRequest(REQUEST_UNLOCKTABLE, false, {}, {});
  table_->UnlockTable();
}

bool TDataCursor::LockSemaphore(std::int32_t semaphore) {
  if (!Active()) return false;
  if (remote_ && !RemoteSemaphore(REQUEST_LOCKSEMAPHORE, semaphore)) return false;
  return table_->LockSemaphore(semaphore);
}

bool TDataCursor::UnlockSemaphore(std::int32_t semaphore) {
  if (!Active()) return false;
  if (remote_ && !RemoteSemaphore(REQUEST_UNLOCKSEMAPHORE, semaphore)) return false;
  return table_->UnlockSemaphore(semaphore);
}

bool TDataCursor::RemoteSemaphore(TRequestCode code, std::int32_t semaphore) {
  bool done = false;
  RemoteRequest(code, false, [&](TRemoteCall& call) { call.Write(semaphore); },
                [&](TReplyReader& reply) { done = reply.ReadValue<bool>(); });
  return done;
}

void TDataCursor::FlushBuffers(bool force, bool trim, bool data_changed, bool index_changed,
                               bool blob_changed) {
  if (!Active()) return;
  if (remote_) {
    return RemoteRequest(REQUEST_FLUSHBUFFERS, false, [&](TRemoteCall& call) {
      call.Write(force).Write(trim).Write(data_changed).Write(index_changed).Write(blob_changed);
    }, {});
  }
  if (force || !table_->Exclusive) {
    table_->FlushBuffers(trim, data_changed, index_changed, blob_changed, false);
  } else {
    table_->MarkHeadersChanged(data_changed, index_changed, blob_changed);
  }
  StoreChangeCounts();
}

void TDataCursor::FlushOSBuffers() {
  if (remote_ && Active()) return RemoteRequest(REQUEST_FLUSHOSBUFFERS, false, {}, {});
  if (!Active() || table_->ForceBufferFlush()) return;
  table_->FlushOSBuffers();
}

std::int64_t TDataCursor::GetTableSize() const {
  if (!Active()) return 0;
  if (remote_) {
    TRemoteCall call(GetSession(), REQUEST_TABLESIZE);
    call.Write(remote_->Handle);
    TReplyReader& reply = call.Execute();
    const auto size = reply.ReadValue<std::int64_t>();
    if (size < 0) reply.Damaged();
    return size;
  }
  std::int64_t size = table_->DataFile().GetSize() + table_->IndexFile().GetSize();
  if (table_->HasBlobFields()) size += table_->BlobFile().GetSize();
  return size;
}

std::int32_t TDataCursor::GetRecordSlotCount() const {
  return Active() ? table_->DataFile().GetLastBufferNumber() : 0;
}
std::int32_t TDataCursor::GetIndexPageCount() const {
  return Active() ? table_->IndexFile().GetLastBufferNumber() : 0;
}
std::int32_t TDataCursor::GetBlobBlockCount() const {
  return Active() && table_->HasBlobFields() ? table_->BlobFile().GetLastBufferNumber() : 0;
}

void TDataCursor::Refresh() {
  if (remote_) return RemoteMove(REQUEST_REFRESH);
  // Current caches have no other process's change to bring in: no lock round trip.
  if (BeginCachedRead()) {
    EndCachedRead();
    return;
  }
  ReadLockTable();
  ReadUnlockTable();
}

}  // namespace dbe
