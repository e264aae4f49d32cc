// The data file of a table: its plain 512-byte header, the field definitions after it (encrypted
// as one block in an encrypted table) and the cache of its record slots (TRecord). The header and
// definition state lives in TDataFileHeader; this class moves it to and from the file, checks
// what it reads, walks the free-slot chain through the cache, and places the record, table and
// semaphore locks as byte ranges far beyond the file's data.
// Owned by the table (TTableFileOwner), which names the file and sets its options first.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/format/data_file_header.h"
#include "dbengine/core/format/header_check.h"

namespace dbe {

class TRecord;
struct TLockRange;

class TDataFile : public TBufferedFile {
 public:
  TDataFile(TFileEngine& engine, TTableFileOwner& table);
  ~TDataFile() override;

  // The table's name, as every message about it.
  std::string GetFileName() const override;
  // Reads and checks the header: 9217 for a short file, 12035 or 12036 for another format or a
  // foreign signature, 8961 for more than 1024 fields; finds the password of an encrypted table
  // (10498 when none is given); reads the definitions.
  void Open() override;
  // Forgets the definitions, then closes.
  void Close() override;
  // A new file: a fresh header (format 6, the engine's signature, next slot 1) and no
  // definitions; nothing is written yet.
  void CreateFile() override;

  std::unique_ptr<TBuffer> NewBuffer() override;
  // 8962.
  [[noreturn]] void RaiseCorrupt() override;
  // 9479 when the slots reach the engine's record limit or one more would pass its largest file.
  void CheckGrowth() override;
  void CountNewBuffer() override;
  std::int32_t GetMaxBuffers() override;
  // A quarter of the cache, at least 1.
  std::int32_t GetReserveCount() override;
  std::int32_t GetBufferSize() final { return header_.Header().RecordSize; }
  std::int32_t GetBufferDataSize() final { return header_.Header().RecordSize; }
  std::int64_t GetDataOffset() override { return header_.DataOffset(); }
  // TRecord::SaveTo writes every byte of its slot.
  bool SavesWholeBuffers() const override { return true; }
  // A transaction's new records wait for the commit as slot images, not cached records.
  bool FoldsAppendedBuffers() const override { return true; }
  // A damaged slot count below 0 raises 8962: no buffer of such a file can be reached.
  std::int32_t GetLastBufferNumber() final {
    if (header_.Header().NextRecord < 1) RaiseCorrupt();
    return header_.LastRecordNumber();
  }
  std::int32_t GetChangeCount() final {
    return static_cast<std::int32_t>(header_.ChangeCount());
  }
  std::int32_t GetSearchDepth() override { return 4; }
  std::int32_t GetGrowBy() override { return 64; }
  // No cursor count exists at this level: one record.
  std::int32_t GetReadAheadCount(TDataCursor* cursor, std::uint8_t direction) override;
  // A scan over records in file order reads runs of up to this many bytes at once, and at
  // least 32 records: small records would otherwise cost a transfer per few hundred bytes.
  static constexpr std::int32_t kSequentialReadBytes = 64 * 1024;
  std::int32_t GetSequentialReadAhead() override;
  void ReadHeader() override;
  // Counts the write and stamps the last update (local time) before writing the plain image.
  bool WriteHeader(bool force) override;
  void MarkHeaderChanged() override;
  // Cuts the file back to its definitions; counters and the free chain start again.
  void Empty() override;
  // Raises 15878 or 8961 at the first fault of the header and definitions against the file's
  // size; true otherwise.
  bool VerifyHeader(TDataCursor* cursor) override;
  // The cursor that carries the repair mode and the log is not asked yet: only verifies,
  // silently, and mends nothing.
  bool RepairHeader(TDataCursor* cursor) override;
  // Reports every fault through log and, unless verify_only, mends the image in memory and cuts
  // a partial record off the end of the file. True when nothing was wrong. The caller writes the
  // mended header and definitions.
  bool RepairHeader(bool verify_only, const THeaderLog& log);
  bool HeaderChanged() override;
  // Reads only the change counter of the file's header: true when it still equals the one in
  // memory. Takes no lock: a caller acts on a true answer only where its caches alone serve it.
  bool ChangeCountUnmoved();
  // No cursor test exists at this level: a change is never reported here.
  bool CursorTableChanged(TDataCursor*) final { return false; }
  // The buffered file's peek, without its indirect calls.
  bool PeekImage(TDataCursor* cursor, std::int32_t number, std::int32_t count,
                 const std::uint8_t*& image) {
    return PeekImageIn(*this, cursor, number, count, image, nullptr);
  }
  void SaveHeaderState(std::any& state) const override;
  void RestoreHeaderState(const std::any& state) override;

  // The header and definitions in memory: counters, settings and field lookups.
  TDataFileHeader& State() { return header_; }
  const TDataFileHeader& State() const { return header_; }
  bool IsEncrypted() const { return header_.Header().Encrypted; }
  // A remote table: the header image and the definitions area as the server sent them (no file
  // is open). 15002 when the area is shorter than the header's field count needs.
  void ReadRemoteHeader(std::span<const std::uint8_t> header,
                        std::span<const std::uint8_t> definitions);
  // A remote table's counters from a server's reply: record slots, the last auto-increment
  // value, the last update as a date-time and the record count.
  void ReadRemoteCounts(std::int32_t slots, std::int32_t last_auto_inc, double last_update,
                        std::int32_t record_count);

  // Raises 9498, 9477 or 8961 for a set the file cannot hold.
  void SetFieldDescriptors(std::span<const TFieldDescriptor> fields);
  // Decrypted as one block in an encrypted table.
  void ReadFieldDescriptors();
  // Nothing unless the definitions changed; true when written.
  bool WriteFieldDescriptors();

  // The free-slot chain. Taking: the chain head, or a new zero-filled slot at the end when the
  // chain is empty; the slot comes back pinned, its prefix value its own number, and the chain
  // head moves on. A head that is not a slot of the file raises 8962. False (record nullptr)
  // when the cursor's change test finds the table changed.
  bool TakeFreeRecord(TDataCursor* cursor, TRecord*& record);
  // True when count more slots after the last stay within the engine's record limit and its
  // largest file (what CheckGrowth asks of each).
  bool HasRoomFor(std::int32_t count);
  // A batch's way into a table whose chain is empty: one slot after the last for each image
  // (the first image_bytes of every stride bytes of images), in order, each holding its image
  // as given (prefix included), modified and not pinned; returns the first slot's number. A
  // non-empty chain raises 8962: its head is the slot to take; 9479, with nothing added, when
  // the file cannot take them all.
  std::int32_t AppendRecordImages(std::span<const std::uint8_t> images, std::size_t stride,
                                  std::size_t image_bytes);
  // Marks the slot deleted and, unless it belongs to a query result (never reused), puts it at
  // the head of the chain. While a write operation runs, the record may come without its
  // pre-image (TRecordUse::kRead): the status and prefix value it changes are kept here.
  void PutFreeRecord(TRecord& record, bool query_result);

  // The code with the table's names.
  [[noreturn]] void RaiseError(TErrorCode code);

  // Single non-blocking attempts; true when taken (or released).
  bool LockRecordRegion(std::int32_t record_number);
  bool UnlockRecordRegion(std::int32_t record_number);
  // Releases records first..last, each locked on its own, in one call: their bytes lie next to
  // each other, the higher numbers lower. False, with nothing released, when the numbers are out
  // of range or the locks cannot go as one (a gap in the run, or another open holds part of it).
  bool UnlockRecordRegions(std::int32_t first, std::int32_t last);
  // Locks records first..last in one call, as one range: only UnlockRecordRegions over a run
  // that covers it whole gives it back. False, with nothing taken, as above.
  bool LockRecordRegions(std::int32_t first, std::int32_t last);
  bool LockTableRegion();
  bool UnlockTableRegion();
  // semaphore: 1..the engine's semaphore count; false for any other number.
  bool LockSemaphoreRegion(std::int32_t semaphore);
  bool UnlockSemaphoreRegion(std::int32_t semaphore);

 private:
  bool SetLockRange(bool lock, const TLockRange& range);
  // Records first..last; false when the numbers are out of range.
  bool RecordRunRange(std::int32_t first, std::int32_t last, TLockRange& range) const;
  bool SemaphoreRegion(bool lock, std::int32_t semaphore);
  void CutSurplus(std::int64_t surplus_bytes);

  TDataFileHeader header_;
};

}  // namespace dbe
