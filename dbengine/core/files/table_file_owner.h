// The table as the buffered files of its data, index and BLOB files see it: its names for
// messages, whether it takes part in a transaction, whether any of its files has been written
// since it was opened, the session settings that steer flushing and change detection, and the
// cipher of an encrypted table. The table state implements it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "dbengine/core/base/md5.h"

namespace dbe {

class TTableFileOwner {
 public:
  TTableFileOwner() = default;
  TTableFileOwner(const TTableFileOwner&) = delete;
  TTableFileOwner& operator=(const TTableFileOwner&) = delete;

  bool InTransaction = false;  // takes part in the directory's transaction
  bool Written = false;        // a header or buffer was written since the files were opened

  // DisplayName, else Name: the name every message about the table carries.
  virtual std::string GetTableName() const = 0;
  // The directory's database name, else its path.
  virtual std::string GetDatabaseName() const = 0;

  // The session's settings: flush to the operating system after every write, and compare the
  // change counters on every read.
  virtual bool ForceBufferFlush() const = 0;
  virtual bool StrictChangeDetection() const = 0;

  // Before bytes of one of the table's files are read into its caches: a read that the caches
  // alone were to serve, without the table's read lock, takes the lock here.
  virtual void BeforeFileRead() = 0;

  // Puts into force the first password that opens the 16-byte check value of an encrypted
  // table's data header; raises 10498 when none does.
  virtual void AcquirePassword(const TMD5Digest& check_value) = 0;
  // The table's block cipher in place; lengths are multiples of 8. Raise 10498 while no
  // password is in force.
  virtual void Encrypt(std::span<std::uint8_t> buffer) = 0;
  virtual void Decrypt(std::span<std::uint8_t> buffer) = 0;

 protected:
  ~TTableFileOwner() = default;
};

}  // namespace dbe
