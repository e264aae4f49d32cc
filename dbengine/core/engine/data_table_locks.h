// The entry of one table in its directory's lock file: the table's id and the table read, write
// and transaction locks that this session holds on it. The table state takes a read lock around
// its reads and a write lock around its writes; a write outside a transaction also takes the
// transaction byte, so that it waits for a transaction holding the table.
// Read and write locks of one entry are not nested.
#pragma once

#include <cstdint>
#include <string>

namespace dbe {

class TDataDirectoryLocks;

class TDataTableLocks {
 public:
  // Bits of Flags.
  static constexpr std::uint8_t kReadLocked = 1;
  static constexpr std::uint8_t kWriteLocked = 2;
  static constexpr std::uint8_t kTransLocked = 4;

  TDataTableLocks(TDataDirectoryLocks& directory_locks, std::int32_t table_id,
                  std::string table_name);
  TDataTableLocks(const TDataTableLocks&) = delete;
  TDataTableLocks& operator=(const TDataTableLocks&) = delete;

  // False, taking nothing, while the entry holds any lock; else a read slot of the table with
  // the engine's read-lock retries (10225 when none comes free).
  bool ReadLock();
  void ReadUnlock();  // 10226
  // False while the write lock is held. A held read lock (one a batch of reads keeps) is given
  // up first: the write range covers every read slot. With with_trans, also the transaction byte unless held;
  // true only when this call took it. 10227 when either cannot be had with the write-lock
  // retries; a byte taken by this call is given back then.
  bool WriteLock(bool with_trans);
  void WriteUnlock(bool with_trans);  // 10228
  // False while held; else the transaction byte with the transaction retries (10229).
  bool TransLock();
  void TransUnlock();  // 10230

  TDataDirectoryLocks& DirectoryLocks() const { return *directory_locks_; }
  std::int32_t TableId() const { return table_id_; }
  const std::string& TableName() const { return table_name_; }

  std::uint8_t Flags = 0;
  std::uint16_t ReadSlot = 0;  // of the held read lock

 private:
  [[noreturn]] void Raise(std::uint16_t code, bool with_table) const;

  TDataDirectoryLocks* directory_locks_;
  std::int32_t table_id_;
  std::string table_name_;
};

}  // namespace dbe
