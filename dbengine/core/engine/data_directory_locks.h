// The lock file of one open database directory, as one session sees it: the list of table names
// that gives every table its id, and the byte-range locks on the file through which sessions in
// this and other processes share the directory's tables (layout in lock_file_layout.h).
// Every session has its own object per directory, but the sessions of one process share the
// lock file's one file object, so a range one session holds is refused to all others.
// With NoLocking (a read-only or unusable lock file) every lock succeeds without touching a file.
// Ownership: owns the lock file view and the table entries; the directory is not owned.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/core/files/engine_file.h"
#include "dbengine/core/format/lock_file_layout.h"

namespace dbe {

class TDataDirectory;
class TDataTableLocks;

class TDataDirectoryLocks {
 public:
  // The locks on the lock file's own contents wait this way, whatever the settings.
  static constexpr std::uint32_t kContentsRetryCount = 32768;
  static constexpr std::uint16_t kContentsWaitMs = 3;

  // Nothing is opened yet.
  explicit TDataDirectoryLocks(TDataDirectory& directory);
  ~TDataDirectoryLocks();
  TDataDirectoryLocks(const TDataDirectoryLocks&) = delete;
  TDataDirectoryLocks& operator=(const TDataDirectoryLocks&) = delete;

  // Creates the lock file when missing (listing the tables present), then opens it shared and
  // reads the list. A lock file that stays unreadable (damaged from outside: empty, cut short)
  // is written anew, listing the tables present, when no open anywhere holds a lock on it.
  // Raises nothing: a lock file that cannot be made, mended or opened means NoLocking.
  void Open();

  // The entry of the name (letter case ignored), appended to the lock file when new. Raises
  // 10223/10224 when the contents cannot be locked/unlocked, 9480 for a 4097th name.
  TDataTableLocks& GetTableLocks(const std::string& table_name);

  // The transaction bytes / the write ranges of all tables, as one range each; bit 2 / bit 1
  // of every entry follows. Failures raise 10229 (taking) and 10230 (releasing).
  void TransLockAll();
  void TransUnlockAll();
  void WriteLockAll();
  void WriteUnlockAll();

  // Locks a random free slot s (1..65534) of the byte base + s - 1, trying again with a new
  // slot after each wait; at most retry_count + 1 attempts.
  bool LockSlot(std::uint16_t& slot, std::uint32_t retry_count, std::uint16_t wait_ms,
                std::int64_t base);
  bool UnlockSlot(std::uint16_t slot, std::int64_t base);
  // At most retry_count + 1 attempts, wait_ms apart.
  bool LockRange(std::uint32_t retry_count, std::uint16_t wait_ms, std::int64_t length,
                 std::int64_t first);
  bool UnlockRange(std::int64_t length, std::int64_t first);

  // Locks on the contents: 10221 / 10222 / 10223 / 10224 on failure.
  void ReadLockLockFile();
  void ReadUnlockLockFile();
  void WriteLockLockFile();
  void WriteUnlockLockFile();
  // Refreshes the entries from the file when its change count moved; 9217 for a short or
  // damaged file. Requires: a lock on the contents.
  void ReadLockFile();
  // Rewrites the whole file with the next change count. Requires: the contents' write lock.
  void WriteLockFile();

  // The file open and usable for locking, and still the folder's lock file: neither removed nor
  // replaced since it was opened.
  bool InUseOnDisk();

  TDataDirectory& Directory() const { return *directory_; }
  TLockLayout Layout() const;
  // The name the directory's errors carry.
  std::string DatabaseName() const;
  const std::vector<std::unique_ptr<TDataTableLocks>>& Tables() const { return tables_; }

  TEngineFile LockFile;
  std::int32_t ChangeCount = 0;  // of the last read or write; 0 before the first
  std::uint16_t ReadSlot = 0;    // of the held read lock on the contents
  bool NoLocking = false;

 private:
  [[noreturn]] void Raise(std::uint16_t code) const;
  void OpenExisting();
  void CreateLockFile();
  // The damaged file's contents replaced in place under a lock of every range; false, with the
  // file closed and untouched, when another open holds any lock or the file takes no write.
  bool RebuildLockFile();
  void AppendEntry(const std::string& name);
  std::uint16_t DrawSlot() const;

  TDataDirectory* directory_;
  std::vector<std::unique_ptr<TDataTableLocks>> tables_;  // in id order: entry k has id k + 1
};

}  // namespace dbe
