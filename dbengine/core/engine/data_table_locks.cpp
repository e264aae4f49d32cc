/*
 * Takes and gives back one table's byte-range locks through the directory's lock object and
 * records in Flags which of them are held. Each call tests Flags first, so a lock that is already
 * held answers false and a lock that is not held is not released again. A flag is set only after
 * the lock call has succeeded. Failures leave through Raise, which does not return, so the code
 * after it may rely on the lock operation having worked.
 */
#include "dbengine/core/engine/data_table_locks.h"

#include <utility>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_directory_locks.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"

namespace dbe {
namespace {

const TDataEngine& EngineOfLocks(const TDataDirectoryLocks& locks) {
  return locks.Directory().Session().DataEngine();
}

}  // namespace

TDataTableLocks::TDataTableLocks(TDataDirectoryLocks& directory_locks, std::int32_t table_id,
                                 std::string table_name)
    : directory_locks_(&directory_locks),
      table_id_(table_id),
      table_name_(std::move(table_name)) {}

// The transaction calls pass with_table as false, so their errors name the database but not the
// table.
void TDataTableLocks::Raise(std::uint16_t code, bool with_table) const {
  TErrorNames names{.DatabaseName = directory_locks_->DatabaseName()};
  if (with_table) names.TableName = table_name_;
  directory_locks_->Directory().Session().DataEngine().RaiseError(code, names);
}

bool TDataTableLocks::ReadLock() {
  if ((Flags & (kReadLocked | kWriteLocked | kTransLocked)) != 0) return false;
  const TDataEngine& engine = EngineOfLocks(*directory_locks_);
  // ReadSlot goes to LockSlot here and to UnlockSlot in ReadUnlock with the same slot base, so it
  // must keep its value while kReadLocked is set.
  if (!directory_locks_->LockSlot(ReadSlot, engine.ReadLockRetryCount, engine.ReadLockWaitTime,
                                  directory_locks_->Layout().TableReadSlotBase(table_id_))) {
    Raise(LEDRA_READLOCK, true);
  }
  Flags |= kReadLocked;
  return true;
}

void TDataTableLocks::ReadUnlock() {
  if ((Flags & kReadLocked) == 0) return;
  if (!directory_locks_->UnlockSlot(ReadSlot,
                                    directory_locks_->Layout().TableReadSlotBase(table_id_))) {
    // After a failed unlock the exception leaves kReadLocked set, so the entry still counts as
    // read-locked.
    Raise(LEDRA_READUNLOCK, true);
  }
  Flags &= ~kReadLocked;
}

bool TDataTableLocks::WriteLock(bool with_trans) {
  if ((Flags & kWriteLocked) != 0) return false;
  // The write range covers every read slot, the one a batch of reads keeps included.
  ReadUnlock();
  const TDataEngine& engine = EngineOfLocks(*directory_locks_);
  const TLockLayout layout = directory_locks_->Layout();
  const TLockRange trans = layout.TransByte(table_id_);
  bool took_trans = false;
  // The transaction byte is taken before the write range, so a writer waits for a transaction on
  // the table before it claims the range. With Flags at 0 and with_trans set, Flags goes to 4,
  // then to 6, and the result is true. With Flags already at 4 it goes straight to 6 and the
  // result is false, because the byte was held before the call.
  if (with_trans && (Flags & kTransLocked) == 0) {
    if (!directory_locks_->LockRange(engine.WriteLockRetryCount, engine.WriteLockWaitTime,
                                     trans.Length, trans.Offset)) {
      Raise(LEDRA_WRITELOCK, true);
    }
    Flags |= kTransLocked;
    took_trans = true;
  }
  const TLockRange write = layout.TableWriteRange(table_id_);
  if (directory_locks_->LockRange(engine.WriteLockRetryCount, engine.WriteLockWaitTime,
                                  write.Length, write.Offset)) {
    Flags |= kWriteLocked;
    return took_trans;
  }
  // A byte held before this call belongs to a transaction and stays held.
  if (took_trans) {
    directory_locks_->UnlockRange(trans.Length, trans.Offset);
    Flags &= ~kTransLocked;
  }
  Raise(LEDRA_WRITELOCK, true);
}

void TDataTableLocks::WriteUnlock(bool with_trans) {
  const TLockLayout layout = directory_locks_->Layout();
  // The write range goes first and the transaction byte last, the reverse of WriteLock. If the
  // range cannot be released, the exception comes before the byte is touched and both flags stay
  // as they were.
  if ((Flags & kWriteLocked) != 0) {
    const TLockRange write = layout.TableWriteRange(table_id_);
    if (!directory_locks_->UnlockRange(write.Length, write.Offset)) {
      Raise(LEDRA_WRITEUNLOCK, true);
    }
    Flags &= ~kWriteLocked;
  }
  if (with_trans && (Flags & kTransLocked) != 0) {
    const TLockRange trans = layout.TransByte(table_id_);
    if (!directory_locks_->UnlockRange(trans.Length, trans.Offset)) {
      Raise(LEDRA_WRITEUNLOCK, true);
    }
    Flags &= ~kTransLocked;
  }
}

bool TDataTableLocks::TransLock() {
  // Only the transaction bit is tested, so the byte can be taken on top of a read or write lock.
  // ReadLock, in contrast, answers false while this byte is held.
  if ((Flags & kTransLocked) != 0) return false;
  const TDataEngine& engine = EngineOfLocks(*directory_locks_);
  const TLockRange trans = directory_locks_->Layout().TransByte(table_id_);
  if (!directory_locks_->LockRange(engine.TransLockRetryCount, engine.TransLockWaitTime,
                                   trans.Length, trans.Offset)) {
    Raise(LEDRA_TRANSLOCK, false);
  }
  Flags |= kTransLocked;
  return true;
}

void TDataTableLocks::TransUnlock() {
  if ((Flags & kTransLocked) == 0) return;
  const TLockRange trans = directory_locks_->Layout().TransByte(table_id_);
  if (!directory_locks_->UnlockRange(trans.Length, trans.Offset)) {
    Raise(LEDRA_TRANSUNLOCK, false);
  }
  Flags &= ~kTransLocked;
}

}  // namespace dbe
