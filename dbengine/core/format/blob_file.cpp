// The BLOB file's life cycle, header transfers, block geometry and free-block list.
#include "dbengine/core/format/blob_file.h"

#include <algorithm>
#include <array>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/file_engine.h"
#include "dbengine/core/files/table_file_owner.h"
#include "dbengine/core/format/blob_block.h"

namespace dbe {

TBlobFile::TBlobFile(TFileEngine& engine, TTableFileOwner& table) : TBufferedFile(engine, table) {}

TBlobFile::~TBlobFile() = default;

std::string TBlobFile::GetFileName() const { return Table.GetTableName(); }

// Adds the database and table names to the code, so a fault met deep in a block transfer still
// says which table it concerns.
void TBlobFile::RaiseError(TErrorCode code) {
  Engine().RaiseError(code, {.DatabaseName = GetDatabaseName(), .TableName = GetTableName()});
}

void TBlobFile::CheckBlockSize() {
  if (!IsValidBlobBlockSize(BlockSize)) RaiseError(LEDRA_HEADERCORRUPT);
}

void TBlobFile::Open() {
  CheckBlockSize();
  TBufferedFile::Open();
  // Back to defaults first: if the read below raises, no header of an earlier opening is left
  // behind.
  header_ = TBlobHeader{};
  header_damaged_ = false;
  ReadHeader();
  // The check runs on the decrypted, decoded header; a fault other than a bad signature ends the
  // opening even when AcceptDamagedHeader is set.
  const TErrorCode fault = CheckCommonHeader(header_.Common, Engine().SignatureDigest(),
                                             MD5DigestString(kDefaultEngineSignature));
  // An older format is the upgrade's, never damage.
  if (fault == LEDRA_BADSIGNATURE && AcceptDamagedHeader) {
    header_damaged_ = true;
  } else if (fault != LEDRA_NONE) {
    RaiseError(fault);
  }
  ResetBuffers();
}

void TBlobFile::CreateFile() {
  CheckBlockSize();
  TBufferedFile::CreateFile();
  header_ = TBlobHeader{};
  header_.Common = NewCommonHeader(Engine().SignatureDigest());
  // NextBlock is the block count plus one, so 1 stands for a file without blocks. HeaderChanged
  // makes the next WriteHeader store the header even without force.
  header_.NextBlock = 1;
  header_.HeaderChanged = true;
}

std::unique_ptr<TBuffer> TBlobFile::NewBuffer() { return std::make_unique<TBlock>(*this); }

void TBlobFile::RaiseCorrupt() { RaiseError(LEDRA_MEMOCORRUPT); }

// Tests the size the file would have after one more block; a file that then ends exactly at the
// limit is still allowed.
void TBlobFile::CheckGrowth() {
  if (EndOffset() + GetBufferSize() > Engine().MaxTableFileSize) RaiseError(LEDRA_TABLEFULL);
}

void TBlobFile::CountNewBuffer() {
  ++header_.NextBlock;
  MarkHeaderChanged();
}

// Divides the engine's cache bytes by the cost of one cached block, its data plus the TBlock
// object, and keeps the result between 1 and the configured count. A block size that leaves no
// data room skips the division and gives the configured count.
std::int32_t TBlobFile::GetMaxBuffers() {
  const std::int64_t most = std::max(1, Engine().MaxBlobBufferCount);
  const std::int64_t data_size = GetBufferDataSize();
  if (data_size <= 0) return static_cast<std::int32_t>(most);
  const std::int64_t count =
      Engine().MaxBlobBufferSize / (data_size + static_cast<std::int64_t>(sizeof(TBlock)));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 1, most));
}

std::int32_t TBlobFile::GetReadAheadCount(TDataCursor*, std::uint8_t) {
  return GetBlobReadAhead();
}

std::int32_t TBlobFile::GetBlobReadAhead() const {
  // The inner max keeps the upper bound at 1 or more: std::clamp is undefined when its upper bound
  // lies below its lower one.
  return std::clamp(ReadAheadBlocks, 1, std::max(1, BufferCapacity()));
}

void TBlobFile::ReadHeader() {
  std::array<std::uint8_t, kTableFileHeaderSize> image{};
  {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, 0);
    ReadBuffer(image.data(), kTableFileHeaderSize, false);
  }
  // Receives the bytes as they lie in the file, so it has to come before the decryption, which
  // changes image in place.
  NoteHeadBytes(0, image.data(), kTableFileHeaderSize);
  if (Encrypted) Table.Decrypt(image);
  header_ = DecodeBlobHeader(image);
}

bool TBlobFile::WriteHeader(bool force) {
  if (!force && !header_.HeaderChanged) return false;
  // Raised before encoding, so the stored image carries the new count. MarkHeaderChanged raises it
  // as well: a count of 7 is 8 after CountNewBuffer and 9 once the header is written.
  ++header_.Common.ChangeCount;
  std::array<std::uint8_t, kTableFileHeaderSize> image{};
  EncodeBlobHeader(header_, image);
  if (Encrypted) Table.Encrypt(image);
  {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, 0);
    WriteBuffer(image.data(), kTableFileHeaderSize);
  }
  Table.Written = true;
  // Cleared only after the write: if that raises, the header still counts as changed and a later
  // call tries again.
  header_.HeaderChanged = false;
  return true;
}

void TBlobFile::MarkHeaderChanged() {
  ++header_.Common.ChangeCount;
  header_.HeaderChanged = true;
  Table.Written = true;
}

// Compares the count held in memory with the one in the file. The reread replaces all of header_,
// including changes not yet written.
bool TBlobFile::HeaderChanged() {
  const std::uint32_t before = header_.Common.ChangeCount;
  ReadHeader();
  return header_.Common.ChangeCount != before;
}

void TBlobFile::Empty() {
  TBufferedFile::Empty();
  header_.Common.Format = kTableFileFormat;
  header_.Common.ChangeCount = 0;
  header_.NextBlock = 1;
  header_.FirstFreeBlock = 0;
  header_.HeaderChanged = true;
}

bool TBlobFile::VerifyHeader(TDataCursor*) {
  const TErrorCode fault = VerifyBlobHeader(header_);
  if (fault != LEDRA_NONE) RaiseError(fault);
  return true;
}

bool TBlobFile::RepairHeader(TDataCursor*) { return RepairHeader(true, nullptr); }

bool TBlobFile::RepairHeader(bool verify_only, const THeaderLog& log) {
  CheckBlockSize();
  // Kept in a local because mending clears header_damaged_, while the result must still report
  // that a fault was found. Under verify_only the member stays set, so a later repair can still
  // mend the header.
  const bool damaged = header_damaged_;
  if (damaged) {
    const std::string text = "Invalid signature or format in BLOB file header";
    if (log) log(verify_only ? text : text + ", error fixed");
    if (!verify_only) {
      header_.Common = NewCommonHeader(Engine().SignatureDigest());
      // A free-block head read from a damaged header could name a block in use.
      header_.FirstFreeBlock = 0;
      header_.HeaderChanged = true;
      header_damaged_ = false;
    }
  }
  const THeaderRepairResult result =
      RepairBlobHeader(header_, BlockSize, GetSize(), verify_only, log);
  if (result.SurplusBytes > 0) CutSurplus(result.SurplusBytes);
  return result.Sound && !damaged;
}

void TBlobFile::CutSurplus(std::int64_t surplus_bytes) {
  {
    TFileIOGuard io(*this);
    // Moves to where the surplus begins; the write of zero bytes there makes that position the
    // file's new end.
    Seek(TBaseFile::kFromEnd, -surplus_bytes);
    WriteBuffer(nullptr, 0);
  }
  if (Table.ForceBufferFlush()) FlushOS();
}

void TBlobFile::SaveHeaderState(std::any& state) const { KeepHeaderState(state, header_); }

void TBlobFile::RestoreHeaderState(const std::any& state) {
  // The pointer form of any_cast gives null for an empty state or another type, and header_ then
  // stays as it is.
  if (const auto* header = std::any_cast<TBlobHeader>(&state)) header_ = *header;
}

// --- Free-block list -------------------------------------------------------------------------

std::int32_t TBlobFile::GetFreeBlock() const {
  return header_.FirstFreeBlock != 0 ? header_.FirstFreeBlock : header_.NextBlock;
}

void TBlobFile::SetFreeBlock(std::int32_t block) {
  if (header_.FirstFreeBlock == block) return;
  header_.FirstFreeBlock = block;
  header_.HeaderChanged = true;
}

bool TBlobFile::IsValidFreeBlock(std::int32_t block) const {
  // With NextBlock 5 the valid heads are 0 to 4. A damaged NextBlock of 0 or less counts as no
  // blocks, leaving only 0 valid, and nothing is raised here.
  return dbe::IsValidFreeBlock(block, header_.NextBlock > 0 ? header_.NextBlock - 1 : 0);
}

bool TBlobFile::TakeFreeBlock(TDataCursor* cursor, TBlock*& block) {
  block = nullptr;
  const std::int32_t number = GetFreeBlock();
  const std::int32_t last = GetLastBufferNumber();
  // With NextBlock 5 the last block is 4: a list head of 3 passes, 5 raises. With an empty list
  // the number is 5, one past the last, which asks for a new block.
  if (header_.FirstFreeBlock != 0 ? number < 1 || number > last : number != last + 1) {
    RaiseCorrupt();
  }
  TBuffer* buffer = nullptr;
  if (!GetBuffer(cursor, 0, number, false, kNoDirection, buffer)) return false;
  auto* taken = static_cast<TBlock*>(buffer);
  // The link must be read before Clear wipes the block, or the rest of the free list would be
  // lost.
  SetFreeBlock(taken->Next());
  // Zeroed for the chain; a block already queued for writing stays queued exactly once.
  const bool queued = taken->Queued;
  taken->Clear(0);
  taken->Queued = queued;
  taken->Modified = true;
  block = taken;
  return true;
}

}  // namespace dbe
