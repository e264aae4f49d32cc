// The table state's locks: the table read and write locks of the lock file, and record locks,
// the table lock and semaphores as byte ranges of the data file. Inside a transaction an unlock
// keeps the byte locked until the transaction ends.
#include <algorithm>
#include <chrono>
#include <thread>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/lock_file_layout.h"

namespace dbe {

namespace {

// Makes the bitmap cover the number first.
void Grow(TDataBitmap& bitmap, std::int32_t number) {
  if (number > bitmap.Count()) bitmap.SetBitCount(number);
}

bool Holds(const TDataBitmap& bitmap, std::int32_t number) {
  return number >= 1 && number <= bitmap.Count() && bitmap.IsSet(number);
}

}  // namespace

bool TDataTable::BeginRead() {
  if (TableLocks == nullptr || TableLocked) return false;
  return TableLocks->ReadLock() && RefreshHeaders();
}

void TDataTable::EndRead() {
  if (TableLocks == nullptr || TableLocked) return;
  TableLocks->ReadUnlock();
}

bool TDataTable::BeginWrite() {
  if (TableLocks == nullptr || TableLocked) return false;
  if ((TableLocks->Flags & TDataTableLocks::kWriteLocked) != 0) return false;
  // Every writer holds the transaction byte while it writes, so while this session has held it
  // since before this call nobody else can have moved the change counters.
  const bool others_kept_out = (TableLocks->Flags & TDataTableLocks::kTransLocked) != 0;
  TableLocks->WriteLock(!InTransaction);
  return !others_kept_out && RefreshHeaders();
}

void TDataTable::EndWrite() {
  if (TableLocks == nullptr || TableLocked) return;
  TableLocks->WriteUnlock(!InTransaction);
}

bool TDataTable::AttemptRecord(std::int32_t number) { return data_file_->LockRecordRegion(number); }

bool TDataTable::AttemptTable(std::int32_t) { return data_file_->LockTableRegion(); }

bool TDataTable::AttemptSemaphore(std::int32_t number) {
  return data_file_->LockSemaphoreRegion(number);
}

bool TDataTable::TryWithRetries(bool read_lock_between, bool& changed,
                                bool (TDataTable::*attempt)(std::int32_t), std::int32_t number) {
  const TDataSession& session = Session();
  std::int32_t failures = 0;
  for (;;) {
    if ((this->*attempt)(number)) return true;
    if (read_lock_between) EndRead();
    if (++failures > session.LockRetryCount()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(session.LockWaitTime()));
    if (read_lock_between && BeginRead()) changed = true;
  }
}

bool TDataTable::LockRecord(std::int32_t record_number) {
  if (TableLocked || TableLockKept) return false;
  if (record_number <= 0 || Holds(RecordLocks, record_number)) Raise(LEDRA_RECLOCKFAILED);
  bool changed = false;
  if (!Holds(KeptRecordLocks, record_number) && !IsRemote() && !OpenedAlone()) {
    const bool read_lock = !StrictChangeDetection();
    const bool read_locked_before =
        TableLocks != nullptr && (TableLocks->Flags & TDataTableLocks::kReadLocked) != 0;
    if (read_lock) changed = BeginRead();
    if (!TryWithRetries(read_lock, changed, &TDataTable::AttemptRecord, record_number)) {
      Raise(LEDRA_RECLOCKFAILED);
    }
    // A read lock taken only for the change test is not left behind for the caller.
    if (read_lock && !read_locked_before) EndRead();
  }
  Grow(RecordLocks, record_number);
  Grow(KeptRecordLocks, record_number);
  RecordLocks.Include(record_number);
  KeptRecordLocks.Exclude(record_number);
  return changed;
}

bool TDataTable::ReleaseRecordLocks(std::int32_t first, std::int32_t last) {
  if (!IsRemote() && !OpenedAlone() && !data_file_->UnlockRecordRegions(first, last)) {
    return false;
  }
  // A transaction's end gives back thousands at once: a word at a time, not a bit.
  KeptRecordLocks.ExcludeRange(first, last);
  RecordLocks.ExcludeRange(first, last);
  return true;
}

void TDataTable::KeepRecordLocksAhead(std::int32_t first, std::int32_t last) {
  if (!InTransaction || TableLocked || TableLockKept || IsRemote() || OpenedAlone()) return;
  first = std::max(first, 1);
  last = static_cast<std::int32_t>(std::min<std::int64_t>(last, Engine().MaxRecords64));
  const auto free = [&](std::int32_t number) {
    return !Holds(RecordLocks, number) && !Holds(KeptRecordLocks, number);
  };
  for (std::int32_t number = first; number <= last; ++number) {
    if (!free(number)) continue;
    std::int32_t run_last = number;
    while (run_last < last && free(run_last + 1)) ++run_last;
    if (data_file_->LockRecordRegions(number, run_last)) {
      Grow(KeptRecordLocks, run_last);
      for (std::int32_t kept = number; kept <= run_last; ++kept) KeptRecordLocks.Include(kept);
    }
    number = run_last;
  }
}

bool TDataTable::KeepRecordLockThroughWrite(std::int32_t record_number) {
  if (!InTransaction || TableLocked || TableLockKept) return false;
  // A held lock is another edit's: LockRecord refuses it.
  if (record_number <= 0 || Holds(RecordLocks, record_number)) return false;
  // Kept already (a run taken ahead, an earlier write): nothing to add to the set.
  if (Holds(KeptRecordLocks, record_number)) return true;
  if (!IsRemote() && !OpenedAlone()) return false;
  Grow(KeptRecordLocks, record_number);
  KeptRecordLocks.Include(record_number);
  return true;
}

void TDataTable::UnlockRecord(std::int32_t record_number) {
  if (TableLocked || TableLockKept) return;
  const bool held = Holds(RecordLocks, record_number);
  const bool kept = Holds(KeptRecordLocks, record_number);
  if (!held && !kept) Raise(LEDRA_UNLOCKFAILED);
  if (!InTransaction) {
    if (!ReleaseRecordLocks(record_number, record_number)) Raise(LEDRA_UNLOCKFAILED);
    return;
  }
  Grow(KeptRecordLocks, record_number);
  KeptRecordLocks.Include(record_number);
  if (held) RecordLocks.Exclude(record_number);
}

void TDataTable::UnlockAllRecords(bool kept_only) {
  TDataBitmap& locks = kept_only ? KeptRecordLocks : RecordLocks;
  std::int32_t number = 0;
  if (kept_only && !InTransaction && !TableLocked && !TableLockKept) {
    // The end of a transaction: consecutive records' bytes are adjacent, so each run of them
    // goes in one call instead of one per record.
    while (locks.FindNext(number)) {
      const std::int32_t last = locks.LastOfRun(number);
      if (!ReleaseRecordLocks(number, last)) {
        for (std::int32_t n = number; n <= last; ++n) UnlockRecord(n);
      }
      number = last;
    }
  } else if (!kept_only || !InTransaction) {
    // (Inside a transaction a kept lock would only be kept again.)
    while (locks.FindNext(number)) UnlockRecord(number);
  }
  if (kept_only ? TableLockKept : TableLocked) UnlockTable();
}


bool TDataTable::LockTable() {
  if (TableLocked || RecordLocks.CountSet() > 0 || KeptRecordLocks.CountSet() > 0) {
    Raise(LEDRA_LOCKED);
  }
  if (!TableLockKept && !IsRemote()) {
    bool unused = false;
    if (!TryWithRetries(false, unused, &TDataTable::AttemptTable, 0)) Raise(LEDRA_LOCKED);
  }
  bool changed = false;
  if (!IsRemote() && TableLocks != nullptr &&
      (TableLocks->Flags & (TDataTableLocks::kReadLocked | TDataTableLocks::kWriteLocked |
                            TDataTableLocks::kTransLocked)) == 0) {
    changed = RefreshHeaders();
  }
  TableLocked = true;
  return changed;
}

void TDataTable::UnlockTable() {
  if (!TableLocked && !TableLockKept) Raise(LEDRA_UNLOCKFAILED);
  if (InTransaction) {
    TableLockKept = true;
  } else if (IsRemote() || data_file_->UnlockTableRegion()) {
    TableLockKept = false;
  } else {
    Raise(LEDRA_UNLOCKFAILED);
  }
  TableLocked = false;
}

bool TDataTable::LockSemaphore(std::int32_t semaphore) {
  if (semaphore <= 0 || semaphore > Engine().MaxSemaphores) return false;
  bool unused = false;
  if (!IsRemote() && !TryWithRetries(false, unused, &TDataTable::AttemptSemaphore, semaphore)) {
    return false;
  }
  Grow(Semaphores, semaphore);
  Semaphores.Include(semaphore);
  return true;
}

bool TDataTable::UnlockSemaphore(std::int32_t semaphore) {
  if (semaphore <= 0 || semaphore > Engine().MaxSemaphores) return false;
  if (!IsRemote() && !data_file_->UnlockSemaphoreRegion(semaphore)) return false;
  if (Holds(Semaphores, semaphore)) Semaphores.Exclude(semaphore);
  return true;
}

void TDataTable::UnlockAllSemaphores() {
  std::int32_t number = 0;
  while (Semaphores.FindNext(number)) UnlockSemaphore(number);
}

bool TDataTable::IsRecordLocked(std::int32_t record_number) const {
  return Holds(RecordLocks, record_number);
}

bool TDataTable::IsRecordLockKept(std::int32_t record_number) const {
  return Holds(KeptRecordLocks, record_number);
}

}  // namespace dbe
