// Holds the transaction bytes or the write ranges of every table of a directory for a scope:
// backup keeps writers out, restore keeps everyone out. Release gives them up and raises its
// failure; the destructor gives them up quietly when an error is on its way out.
#pragma once

#include "dbengine/core/engine/data_directory_locks.h"

namespace dbe {

class TDirectoryRangeLock {
 public:
  enum class Kind { kTransactions, kWrites };

  // Raises 10229 when the ranges cannot be had.
  TDirectoryRangeLock(TDataDirectoryLocks& locks, Kind kind);
  ~TDirectoryRangeLock();
  TDirectoryRangeLock(const TDirectoryRangeLock&) = delete;
  TDirectoryRangeLock& operator=(const TDirectoryRangeLock&) = delete;

  void Release();

 private:
  TDataDirectoryLocks& locks_;
  Kind kind_;
  bool held_ = false;
};

}  // namespace dbe
