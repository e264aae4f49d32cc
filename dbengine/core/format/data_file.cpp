// The data file's life cycle, header and definition transfers, slot geometry, the free-slot
// chain and the lock regions.
#include "dbengine/core/format/data_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/file_engine.h"
#include "dbengine/core/files/file_io_guard.h"
#include "dbengine/core/files/table_file_owner.h"
#include "dbengine/core/format/data_record.h"
#include "dbengine/core/format/lock_file_layout.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/date_time.h"

namespace dbe {

TDataFile::TDataFile(TFileEngine& engine, TTableFileOwner& table) : TBufferedFile(engine, table) {}

TDataFile::~TDataFile() = default;

std::string TDataFile::GetFileName() const { return Table.GetTableName(); }

void TDataFile::RaiseError(TErrorCode code) {
  Engine().RaiseError(code, {.DatabaseName = GetDatabaseName(), .TableName = GetTableName()});
}

void TDataFile::Open() {
  TBufferedFile::Open();
  header_.ReplaceWith(TDataFileHeader{});
  ReadHeader();
  const TErrorCode fault = header_.CheckOpened(Engine().SignatureDigest(),
                                               MD5DigestString(kDefaultEngineSignature));
  if (fault != LEDRA_NONE) RaiseError(fault);
  if (IsEncrypted()) Table.AcquirePassword(header_.Header().PasswordCheck);
  ReadFieldDescriptors();
  ResetBuffers();
}

void TDataFile::Close() {
  header_.ReplaceWith(TDataFileHeader{});
  TBufferedFile::Close();
}

void TDataFile::CreateFile() {
  TBufferedFile::CreateFile();
  header_.CreateNew(Engine().SignatureDigest());
}

std::unique_ptr<TBuffer> TDataFile::NewBuffer() { return TRecord::Make(*this); }

void TDataFile::RaiseCorrupt() { RaiseError(LEDRA_FILECORRUPT); }

void TDataFile::CheckGrowth() {
  // Asked for every record added at the end: the header is read once for both limits.
  const std::int32_t last = GetLastBufferNumber();
  const std::int64_t new_end = GetDataOffset() + (std::int64_t{last} + 1) * GetBufferSize();
  if (last >= Engine().MaxRecords || new_end > Engine().MaxTableFileSize) {
    RaiseError(LEDRA_TABLEFULL);
  }
}

void TDataFile::CountNewBuffer() {
  header_.CountNewRecord();
  MarkHeaderChanged();
}

std::int32_t TDataFile::GetMaxBuffers() {
  const std::int64_t most = std::max(1, Engine().MaxDataBufferCount);
  const std::int64_t data_size = GetBufferDataSize();
  if (data_size == 0) return static_cast<std::int32_t>(most);
  const std::int64_t count =
      Engine().MaxDataBufferSize / (data_size + static_cast<std::int64_t>(sizeof(TRecord)));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 1, most));
}

std::int32_t TDataFile::GetReserveCount() { return std::max(1, BufferCapacity() / 4); }

std::int32_t TDataFile::GetReadAheadCount(TDataCursor*, std::uint8_t) { return 1; }

std::int32_t TDataFile::GetSequentialReadAhead() {
  constexpr std::int32_t kLeastRun = 32;
  return std::max(kLeastRun, kSequentialReadBytes / std::max(1, GetBufferSize()));
}

void TDataFile::ReadHeader() {
  std::array<std::uint8_t, kTableFileHeaderSize> image{};
  {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, 0);
    ReadBuffer(image.data(), kTableFileHeaderSize, false);
  }
  NoteHeadBytes(0, image.data(), kTableFileHeaderSize);
  header_.DecodeHeader(image);
}

bool TDataFile::WriteHeader(bool force) {
  if (!force && !header_.HeaderChanged()) return false;
  header_.PrepareHeaderWrite(classlib::Now());
  // The data header stays plain: it carries the password check value.
  const auto image = header_.EncodeHeader();
  {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, 0);
    WriteBuffer(image.data(), kTableFileHeaderSize);
  }
  Table.Written = true;
  header_.ClearHeaderChanged();
  return true;
}

void TDataFile::MarkHeaderChanged() {
  header_.MarkHeaderChanged();
  Table.Written = true;
}

bool TDataFile::HeaderChanged() {
  const std::uint32_t before = header_.ChangeCount();
  // Every header write moves the counter: while the mapped one reads as ours (and ours holds
  // no change of its own yet) the header on disk is the one we hold, and is not read again.
  std::uint32_t mapped = 0;
  if (!header_.HeaderChanged() && File != nullptr && File->LoadHeadWord(mapped) &&
      mapped == before) {
    return false;
  }
  ReadHeader();
  return header_.ChangeCount() != before;
}

bool TDataFile::ChangeCountUnmoved() {
  // The counter opens the header: offset 0, 4 bytes, little-endian. A file that maps it shows
  // it without a system call: a walk's every step looks at it.
  std::uint32_t mapped = 0;
  if (File != nullptr && File->LoadHeadWord(mapped)) return mapped == header_.ChangeCount();
  std::array<std::uint8_t, 4> bytes{};
  {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, 0);
    if (ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()), true) != 4) return false;
  }
  return static_cast<std::uint32_t>(ReadInt32LE(bytes)) == header_.ChangeCount();
}

void TDataFile::Empty() {
  TBufferedFile::Empty();
  header_.Empty();
}

bool TDataFile::VerifyHeader(TDataCursor*) {
  const TErrorCode fault = header_.Verify(GetSize());
  if (fault != LEDRA_NONE) RaiseError(fault);
  return true;
}

bool TDataFile::RepairHeader(TDataCursor*) { return RepairHeader(true, nullptr); }

bool TDataFile::RepairHeader(bool verify_only, const THeaderLog& log) {
  const THeaderRepairResult result = header_.Repair(GetSize(), verify_only, log);
  if (result.SurplusBytes > 0) CutSurplus(result.SurplusBytes);
  return result.Sound;
}

void TDataFile::CutSurplus(std::int64_t surplus_bytes) {
  {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromEnd, -surplus_bytes);
    WriteBuffer(nullptr, 0);
  }
  if (Table.ForceBufferFlush()) FlushOS();
}

void TDataFile::SaveHeaderState(std::any& state) const {
  KeepHeaderState(state, header_.Header());
}

void TDataFile::RestoreHeaderState(const std::any& state) {
  if (const auto* header = std::any_cast<TDataHeader>(&state)) header_.RestoreHeader(*header);
}

// --- Definitions -----------------------------------------------------------------------------

void TDataFile::SetFieldDescriptors(std::span<const TFieldDescriptor> fields) {
  const TErrorCode fault = header_.SetFieldDescriptors(fields);
  if (fault != LEDRA_NONE) RaiseError(fault);
}

void TDataFile::ReadFieldDescriptors() {
  // The count bounds the area: never more than 1024 definitions are read.
  if (header_.Header().FieldCount > kMaxFieldCount) RaiseError(LEDRA_HEADERCORRUPT);
  std::vector<std::uint8_t> area(static_cast<std::size_t>(header_.DefinitionsSize()));
  if (!area.empty()) {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, kTableFileHeaderSize);
    ReadBuffer(area.data(), static_cast<std::int32_t>(area.size()), false);
  }
  if (IsEncrypted()) Table.Decrypt(area);
  header_.DecodeDefinitions(area);
}

bool TDataFile::WriteFieldDescriptors() {
  if (!header_.DefinitionsChanged()) return false;
  std::vector<std::uint8_t> area = header_.EncodeDefinitions();
  if (IsEncrypted()) Table.Encrypt(area);
  // A write of 0 bytes would cut the file: a table without definitions writes nothing.
  if (!area.empty()) {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, kTableFileHeaderSize);
    WriteBuffer(area.data(), static_cast<std::int32_t>(area.size()));
  }
  if (Table.ForceBufferFlush()) FlushOS();
  header_.ClearDefinitionsChanged();
  return true;
}

// --- Free record slots -----------------------------------------------------------------------

bool TDataFile::TakeFreeRecord(TDataCursor* cursor, TRecord*& record) {
  record = nullptr;
  const std::int32_t slot = header_.GetFreeRecord();
  const bool from_chain = header_.Header().FirstFreeRecord != 0;
  // A chain head must be a slot of the file; an empty chain gives the slot after the last.
  const std::int32_t last = GetLastBufferNumber();
  if (from_chain ? slot < 1 || slot > last : slot != last + 1) RaiseCorrupt();
  TBuffer* buffer = nullptr;
  if (from_chain) {
    if (!GetBuffer(cursor, 0, slot, false, kNoDirection, buffer)) return false;
  } else {
    // A new slot reads nothing, so there is no change of another user to find on the way.
    buffer = AddBufferAtEnd(0);
  }
  auto* taken = static_cast<TRecord*>(buffer);
  // A chain that leads to a live record is damage: taking the slot would overwrite the record.
  if (from_chain && taken->GetRecordStatus() != kRecordDeleted) {
    ReleaseBuffer(taken);
    RaiseCorrupt();
  }
  // A chain slot is a deleted one, whose prefix links on; a slot after the end is all zeros.
  header_.SetFreeRecord(from_chain ? taken->PrefixValue() : 0);
  taken->SetPrefixValue(slot);
  record = taken;
  return true;
}

bool TDataFile::HasRoomFor(std::int32_t count) {
  const std::int64_t last = GetLastBufferNumber();
  const std::int64_t new_last = last + std::max(count, 0);
  return new_last <= Engine().MaxRecords &&
         GetDataOffset() + new_last * GetBufferSize() <= Engine().MaxTableFileSize;
}

std::int32_t TDataFile::AppendRecordImages(std::span<const std::uint8_t> images,
                                           std::size_t stride, std::size_t image_bytes) {
  if (header_.Header().FirstFreeRecord != 0 || image_bytes > stride) RaiseCorrupt();
  const std::size_t count = stride == 0 ? 0 : images.size() / stride;
  // The growth check of every slot at once: the run's last slot is the one that could fail.
  if (count > INT32_MAX || !HasRoomFor(static_cast<std::int32_t>(count))) {
    RaiseError(LEDRA_TABLEFULL);
  }
  const std::int32_t first = GetLastBufferNumber() + 1;
  AppendBuffers(static_cast<std::int32_t>(count), 0, [&](TBuffer& buffer, std::int32_t n) {
    const std::size_t at = static_cast<std::size_t>(n) * stride;
    static_cast<TRecord&>(buffer).TakeImage(images.subspan(at, image_bytes));
  });
  return first;
}

void TDataFile::PutFreeRecord(TRecord& record, bool query_result) {
  // The status byte and the prefix value after it: all a deletion changes.
  KeepBytes(record, static_cast<std::int32_t>(kStatusAt),
            static_cast<std::int32_t>(kRecordIDAt - kStatusAt));
  record.SetStatus(kRecordDeleted);
  if (query_result) return;
  record.SetPrefixValue(header_.Header().FirstFreeRecord);
  header_.SetFreeRecord(record.Number);
}

// --- Lock regions ----------------------------------------------------------------------------
// Every lock lies below the engine's lock top, beyond any real data: record n at top - n, the
// whole table as every record byte at once, semaphores below the records.

bool TDataFile::SetLockRange(bool lock, const TLockRange& range) {
  return SetRegionLock(lock, range.Offset, range.Length);
}

bool TDataFile::LockRecordRegion(std::int32_t record_number) {
  if (record_number < 1 || record_number > Engine().MaxRecords64) return false;
  const TLockRange range = TLockLayout(Engine().LockFileLockTop).RecordLock(record_number);
  return SetLockRange(true, range);
}

bool TDataFile::UnlockRecordRegion(std::int32_t record_number) {
  return UnlockRecordRegions(record_number, record_number);
}

bool TDataFile::RecordRunRange(std::int32_t first, std::int32_t last, TLockRange& range) const {
  if (first < 1 || last < first || last > Engine().MaxRecords64) return false;
  const TLockRange lowest = TLockLayout(Engine().LockFileLockTop).RecordLock(last);
  range = {lowest.Offset, std::int64_t{last} - first + 1};
  return true;
}

bool TDataFile::UnlockRecordRegions(std::int32_t first, std::int32_t last) {
  TLockRange range{};
  return RecordRunRange(first, last, range) && SetLockRange(false, range);
}

bool TDataFile::LockRecordRegions(std::int32_t first, std::int32_t last) {
  TLockRange range{};
  return RecordRunRange(first, last, range) && SetLockRange(true, range);
}

bool TDataFile::LockTableRegion() {
  const TLockRange range = TLockLayout(Engine().LockFileLockTop).AllRecords(Engine().MaxRecords64);
  return SetLockRange(true, range);
}

bool TDataFile::UnlockTableRegion() {
  const TLockRange range = TLockLayout(Engine().LockFileLockTop).AllRecords(Engine().MaxRecords64);
  return SetLockRange(false, range);
}

bool TDataFile::SemaphoreRegion(bool lock, std::int32_t semaphore) {
  if (semaphore < 1 || semaphore > Engine().MaxSemaphores) return false;
  const TLockRange range =
      TLockLayout(Engine().LockFileLockTop).Semaphore(Engine().MaxRecords64, semaphore);
  return SetLockRange(lock, range);
}

bool TDataFile::LockSemaphoreRegion(std::int32_t semaphore) {
  return SemaphoreRegion(true, semaphore);
}

bool TDataFile::UnlockSemaphoreRegion(std::int32_t semaphore) {
  return SemaphoreRegion(false, semaphore);
}

}  // namespace dbe
