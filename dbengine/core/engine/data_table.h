// The shared state of one table inside an open database directory: what every cursor of the
// session on that table has in common. It owns the table's data, index and BLOB files, opens
// and closes them with counts, creates, renames, empties and deletes them, takes the table's
// locks (table read and write locks through the directory's lock file; record locks, the table
// lock and semaphores as byte ranges of the data file), notices other sessions' changes through
// the data file's change counter, flushes (the data header last, so that its counter stands for
// the whole table) and carries the table's part of a transaction.
// Inside a transaction nothing is written: flushes only mark headers changed, and unlocks of
// records and of the table keep their byte locks until the transaction ends.
// Used from one thread at a time, as its directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/base/data_bitmap.h"
#include "dbengine/core/base/md5.h"
#include "dbengine/core/engine/data_password.h"
#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/core/files/next_flush.h"
#include "dbengine/core/files/table_file_owner.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/header_check.h"
#include "dbengine/core/format/index_descriptor.h"

namespace dbe {

class TBlobFile;
class TDataDirectory;
class TDataEngine;
class TDataFile;
class TDataSession;
class TReplyReader;
class TRequestBuffer;
class TIndexFile;

// What a new table is made of.
struct TTableDefinition {
  std::uint32_t LocaleId = 0;
  std::uint16_t UserMajorVersion = 1;
  std::uint16_t UserMinorVersion = 0;
  bool Encrypted = false;
  std::string Password;  // the text of an encrypted table's password
  std::string Description;
  std::int32_t IndexPageSize = 4096;
  std::int32_t BlobBlockSize = 512;
  std::int32_t LastAutoInc = 0;  // -1 is stored as 0
  // Numbered and placed as the cursor assigns them.
  std::vector<TFieldDescriptor> Fields;
  TIndexDescriptor PrimaryIndex;
  std::vector<TIndexDescriptor> SecondaryIndexes;
  // The text index's fields; its name, key size and compression are the format's own.
  TIndexDescriptor TextIndex;
};

// What a header check found sound, per file; the BLOB file counts as sound without BLOB fields.
struct TTableHeaderCheck {
  bool Data = true;
  bool Index = true;
  bool Blob = true;
};

// Thrown by a file read of a read that began on the caches alone when the table changed before
// the read lock was had: the reader puts its position back and reads again under the lock.
struct TCachesOutdated {};

class TDataTable final : public TTableFileOwner {
 public:
  // name: at most 60 characters are kept. Makes the three file objects; nothing is opened.
  TDataTable(TDataDirectory& directory, const std::string& name);
  // Closes (discarding, not counted); errors are not passed on from here.
  ~TDataTable();

  static constexpr std::size_t kMaxNameLength = 60;
  // Record lock bitmaps start this large; they grow on demand.
  static constexpr std::int32_t kInitialLockBits = 8192;

  TDataDirectory& Directory() const { return *directory_; }
  TDataSession& Session() const;
  TDataEngine& Engine() const;
  const std::string& Name() const { return name_; }
  // Cut to kMaxNameLength; only while closed (the directory renames).
  void SetName(const std::string& name);

  // --- Names (TTableFileOwner) ---------------------------------------------------------------
  std::string GetTableName() const override;
  std::string GetDatabaseName() const override;
  // The directory's session's settings.
  bool ForceBufferFlush() const override;
  bool StrictChangeDetection() const override;

  // --- State ---------------------------------------------------------------------------------
  std::string DisplayName;      // empty: Name
  std::uint16_t OpenCount = 0;  // opens by cursors; the files close when it returns to 0
  std::uint16_t UseCount = 0;   // references of the directory's open calls
  bool IsOpen = false;
  bool Exclusive = false;
  // Asked for read-only; after opening: some file is used read-only.
  bool ReadOnly = false;
  bool ReadOnlyByAttribute = false;
  // The files carry the engine's temporary extensions.
  bool Temporary = false;
  // Writes keep no pre-images to roll back with: for a table only its one user sees, which
  // empties it when a write fails (a canned result).
  bool NoWriteRollback = false;
  // The index file was created anew at open: the cursor rebuilds the indexes.
  bool IndexRebuilt = false;
  // The table's entry in the directory's lock file; nullptr for an exclusive or attribute-read-
  // only table, or while closed.
  TDataTableLocks* TableLocks = nullptr;
  TDataBitmap RecordLocks;
  TDataBitmap KeptRecordLocks;  // unlocked inside a transaction; the byte stays locked
  bool TableLocked = false;
  bool TableLockKept = false;
  TDataBitmap Semaphores;
  TDataPassword Password{nullptr};  // the password in force for an encrypted table
  // Set by the table's only cursor while it has put off reading its current record (under a
  // lock that keeps other writers out); a second open or a rollback completes that read first,
  // so the record read is still the one the move found. Never throws.
  std::function<void()> DeferredRecordLoad;
  void CompleteDeferredRecordLoad() {
    if (DeferredRecordLoad) DeferredRecordLoad();
  }

  TDataFile& DataFile() const { return *data_file_; }
  TIndexFile& IndexFile() const { return *index_file_; }
  TBlobFile& BlobFile() const { return *blob_file_; }
  // The data header counts BLOB fields.
  bool HasBlobFields() const;
  // Moves whenever a field or index definition, the record size or the locale may have changed
  // (a restructure, an index added or dropped, headers reread after another process's change,
  // a reopen): a statement checks what it made from them once and keeps it while this holds.
  std::uint64_t DefinitionsVersion() const;
  bool IsEncrypted() const;
  const std::string& GetPassword() const { return Password.Text(); }

  void AddRef() { ++UseCount; }
  void Release() {
    if (UseCount > 0) --UseCount;
  }

  // --- Life cycle ----------------------------------------------------------------------------
  // Opens the files (counted unless not_counted). A missing or unreadable index file is made
  // anew (IndexRebuilt). Any failure closes again and passes the error on.
  void Open(bool not_counted, bool check_headers);
  // A remote table: the read-only flags and the three files' header state (with the field and
  // index definitions) from the server's reply; TDataTable::WriteRemoteInfo on the serving
  // side writes them. Every value is checked against the frame (15002).
  void ReadRemoteInfo(TReplyReader& reply);
  void WriteRemoteInfo(TRequestBuffer& reply) const;
  // Closes the files when the last count goes and no transaction holds the table; with the
  // directory keeping tables open, a shared table's files stay open.
  void Close(bool discard, bool not_counted);
  // Closes every count and the files without writing what the cache still holds, its locks
  // given back: for a half-built table whose files are deleted next, which a full disk would
  // otherwise keep open.
  void Abandon();
  // Creates the three files (the BLOB file only with BLOB fields), counted and open. A failure
  // deletes what was created.
  void CreateTable(const TTableDefinition& definition, bool temporary);
  void DeleteTable();
  // Renames each existing file into the target directory under the new name; with
  // to_upgrade_names, to the engine's upgrade extensions, replacing files of that name.
  void RenameTable(TDataDirectory& target, const std::string& new_name, bool to_upgrade_names);
  void EmptyTable();
  void EmptyIndexFile();
  // Flushes everything and copies the index file out to the upgrade index extension.
  void BeginIndexBackup(TDataDirectory& target);
  // Unless not restoring, copies the saved index back; with remove, deletes the saved copy.
  void EndIndexBackup(TDataDirectory& target, bool restore, bool remove);

  // --- Locks (true: the headers changed and were reread) -------------------------------------
  bool BeginRead();
  void EndRead();
  // The table's read lock is held in the lock file (never for an exclusive table). Inline: a
  // scan's reads ask it twice a row.
  bool HoldsReadLock() const {
    return TableLocks != nullptr && (TableLocks->Flags & TDataTableLocks::kReadLocked) != 0;
  }
  bool BeginWrite();
  void EndWrite();
  bool LockRecord(std::int32_t record_number);
  void UnlockRecord(std::int32_t record_number);
  // Inside a transaction only, where every lock stays until the transaction ends: takes the
  // locks of records first..last that this state holds in neither way, each run of them in one
  // call, and keeps them as a transaction keeps an unlocked record's, so that the writes which
  // follow lock them without a call of their own. A run that cannot be had at once is left to
  // the single locks and their retries.
  void KeepRecordLocksAhead(std::int32_t first, std::int32_t last);
  // Inside a transaction a record write that no other code sees part-way ends with its lock
  // kept: where taking the lock needs no byte lock (the transaction keeps it already, or the
  // files are opened alone) the lock is kept at once, as taking and giving it back would leave
  // it. False, with nothing changed, where the write must take the lock itself.
  bool KeepRecordLockThroughWrite(std::int32_t record_number);
  // kept_only: the numbers kept by a transaction and a kept table lock; else every lock.
  void UnlockAllRecords(bool kept_only);
  bool LockTable();
  void UnlockTable();
  // False for a number out of 1..1024, or one that cannot be had within the retries.
  bool LockSemaphore(std::int32_t semaphore);
  bool UnlockSemaphore(std::int32_t semaphore);
  void UnlockAllSemaphores();
  bool IsRecordLocked(std::int32_t record_number) const;
  bool IsRecordLockKept(std::int32_t record_number) const;

  // --- Reads the caches alone serve ----------------------------------------------------------
  // A read without the table's read lock while the data file's change counter, read from the
  // file, still equals the one the caches were filled under: every change another session
  // committed since would have moved it. A read that must go to a file takes the read lock
  // first (BeforeFileRead) and, should the counter have moved by then, throws TCachesOutdated
  // so that the reader makes its read again under the lock. False, with nothing taken, where
  // the read must take the lock from the start: no lock entry, a lock or a transaction of this
  // session, buffers not yet written, a moved counter.
  bool BeginCachedRead();
  // Gives up the read lock a file read took; nothing otherwise.
  void EndCachedRead();
  void BeforeFileRead() override;
  // Between BeginCachedRead and EndCachedRead: a reader's own lock round trips add nothing, as
  // a file read takes the lock itself.
  bool InCachedRead() const { return cached_read_ != TCachedRead::kNone; }
  // One read of a cached read has ended: after reads_per_lock of them the read lock a file read
  // took is given up, as a read batch gives up its lock, so that writers get in during a long
  // read. The next file read takes it again and checks the counter first.
  void CountCachedRead(std::int32_t reads_per_lock);

  // --- Change detection and flushing ---------------------------------------------------------
  // The data file's change counter moved: every cache is dropped and the headers reread.
  bool RefreshHeaders();
  void FlushBuffers(bool trim, bool force_data_header, bool force_index_header,
                    bool force_blob_header, bool flush_to_disk);
  void MarkHeadersChanged(bool data, bool index, bool blob);
  void DiscardBuffers(bool trim, bool reread_headers, bool reread_index_definitions);
  void FlushOSBuffers();

  // --- Transactions (the directory drives them) ----------------------------------------------
  void StartTransaction();
  // A flush that fails leaves the transaction open with its changes queued and its locks held.
  void CommitTransaction(bool flush_to_disk, bool end);
  void RollbackTransaction();

  // --- Headers -------------------------------------------------------------------------------
  void ReadHeaders();
  // Raises at the first fault of a header; the index file's check is skipped when rebuilt.
  void VerifyHeaders();
  // Reports every fault through the log and, unless verify_only, mends the headers and writes
  // them (forced).
  TTableHeaderCheck RepairHeaders(bool verify_only, const THeaderLog& log);
  // The data header's settings, as TDataFileHeader::SetHeaderInfo; an encrypted table's
  // password (found by its text, asking the session's callback) makes the check value.
  void SetHeaderInfo(std::uint32_t locale_id, std::uint16_t user_major, std::uint16_t user_minor,
                     const std::string& description, std::int32_t index_page_size,
                     std::int32_t blob_block_size, std::int32_t last_auto_inc, bool encrypted,
                     const std::string& password);

  // --- Encryption (TTableFileOwner) ----------------------------------------------------------
  void AcquirePassword(const TMD5Digest& check_value) override;
  // Puts into force the session's password of the text, asking the session's password
  // callback while none is known; raises 10498 when it declines.
  void AcquirePasswordByText(const std::string& text);
  void Encrypt(std::span<std::uint8_t> buffer) override;
  void Decrypt(std::span<std::uint8_t> buffer) override;

 private:
  // Between BeginCachedRead and EndCachedRead: whether a file read has taken the read lock.
  enum class TCachedRead : std::uint8_t { kNone, kCachesOnly, kLocked };

  [[noreturn]] void Raise(std::uint16_t code) const;
  // The 16-byte check value of the data header: the password's digest encrypted with its own
  // cipher (Password is put into force), or zeros for a plain table.
  TMD5Digest MakePasswordCheck(bool encrypted, const std::string& password);
  // Sets each file's name and options from the state.
  void NameFiles();
  std::string FilePath(const TDataDirectory& directory, const std::string& name,
                       const std::string& extension) const;
  void CloseFiles();
  // Opens the index file, making it anew when missing or unreadable.
  void OpenIndexFile();
  void MakeIndexFileAnew();
  // A record, table or semaphore byte range with the session's retries; read_lock_between
  // gives up the table read lock while waiting (record locks). changed: a reread on any pass.
  bool TryWithRetries(bool read_lock_between, bool& changed,
                      bool (TDataTable::*attempt)(std::int32_t), std::int32_t number);
  bool AttemptRecord(std::int32_t number);
  bool AttemptTable(std::int32_t number);
  bool AttemptSemaphore(std::int32_t number);
  bool IsRemote() const;
  // The files are open here alone (an exclusive open of disk files shuts every other open out,
  // in this process or another): record byte locks could meet nobody, so only the bitmaps
  // record them.
  bool OpenedAlone() const;
  // Gives back the locks of records first..last, held or kept: their bytes in one call, then
  // the bitmaps. False, with nothing changed, when the bytes cannot go as one.
  bool ReleaseRecordLocks(std::int32_t first, std::int32_t last);
  // The limited transaction of the directory takes the table's own transaction byte.
  bool LimitedTransaction() const;
  // next: kNone when the table closes right after, so the files keep no written images.
  void FlushFilesOutsideTransaction(bool trim, bool force_data_header, bool force_index_header,
                                    bool force_blob_header, bool flush_to_disk,
                                    TNextFlush next = TNextFlush::kMayFollow);

  TDataDirectory* directory_;
  std::string name_;
  std::unique_ptr<TDataFile> data_file_;
  std::unique_ptr<TIndexFile> index_file_;
  std::unique_ptr<TBlobFile> blob_file_;
  TCachedRead cached_read_ = TCachedRead::kNone;
  std::int32_t cached_reads_under_lock_ = 0;  // since a file read of a cached read took the lock
};

}  // namespace dbe
