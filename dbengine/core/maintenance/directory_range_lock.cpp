#include "dbengine/core/maintenance/directory_range_lock.h"

namespace dbe {

TDirectoryRangeLock::TDirectoryRangeLock(TDataDirectoryLocks& locks, Kind kind)
    : locks_(locks), kind_(kind) {
  if (kind_ == Kind::kTransactions) {
    locks_.TransLockAll();
  } else {
    locks_.WriteLockAll();
  }
  held_ = true;
}

TDirectoryRangeLock::~TDirectoryRangeLock() {
  try {
    Release();
  } catch (...) {
    // The error that ends the operation is the one its caller reports.
  }
}

void TDirectoryRangeLock::Release() {
  if (!held_) return;
  held_ = false;
  if (kind_ == Kind::kTransactions) {
    locks_.TransUnlockAll();
  } else {
    locks_.WriteUnlockAll();
  }
}

}  // namespace dbe
