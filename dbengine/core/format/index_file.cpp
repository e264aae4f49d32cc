// The index file's life cycle, header transfers and page geometry.
#include "dbengine/core/format/index_file.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <vector>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/file_engine.h"
#include "dbengine/core/files/table_file_owner.h"
#include "dbengine/core/format/index_page.h"

namespace dbe {

TIndexFile::TIndexFile(TFileEngine& engine, TTableFileOwner& table) : TBufferedFile(engine, table) {}

TIndexFile::~TIndexFile() = default;

void TIndexFile::Raise(TErrorCode code, const std::string& index_name) {
  Engine().RaiseError(code, {.DatabaseName = GetDatabaseName(),
                             .TableName = GetTableName(),
                             .IndexName = index_name});
}

void TIndexFile::CheckPageSize() {
  // The size must lie in the range and be a multiple of 8: 1032 passes, 1028 does not.
  if (PageSize < kMinPageSize || PageSize > kMaxPageSize || PageSize % 8 != 0) {
    Raise(LEDRA_HEADERCORRUPT);
  }
}

void TIndexFile::Open() {
  // Checked before the file is opened, so a bad size leaves nothing to close.
  CheckPageSize();
  TBufferedFile::Open();
  header_ = TIndexHeader{};
  descriptors_.fill(TIndexDescriptor{});
  ++definitions_version_;
  // The header comes before the definitions because its IndexCount tells how many of them to
  // decode.
  ReadHeader();
  const TErrorCode fault =
      CheckCommonHeader(header_.Common, Engine().SignatureDigest(),
                        MD5DigestString(kDefaultEngineSignature));
  if (fault != LEDRA_NONE) Raise(fault);
  if (header_.IndexCount > kMaxSecondaryIndexes) Raise(LEDRA_HEADERCORRUPT);
  ReadIndexDescriptors();
  ResetBuffers();
}

void TIndexFile::Close() {
  descriptors_.fill(TIndexDescriptor{});
  // Whatever was made from the definitions is out of date once they are cleared, so the version
  // moves here too.
  ++definitions_version_;
  TBufferedFile::Close();
}

void TIndexFile::CreateFile() {
  CheckPageSize();
  TBufferedFile::CreateFile();
  header_ = TIndexHeader{};
  header_.Common = NewCommonHeader(Engine().SignatureDigest());
  // Pages are numbered from 1, so GetLastBufferNumber gives 0 while the file has none.
  header_.NextPage = 1;
  descriptors_.fill(TIndexDescriptor{});
  ++definitions_version_;
  // Only marks the header; it reaches the file with the next WriteHeader.
  Changed();
}

std::unique_ptr<TBuffer> TIndexFile::NewBuffer() { return std::make_unique<TPage>(*this); }

void TIndexFile::RaiseCorrupt() { Raise(LEDRA_INDEXCORRUPT); }

void TIndexFile::CheckGrowth() {
  // A file that ends exactly at the limit is still allowed.
  if (EndOffset() + GetBufferSize() > Engine().MaxTableFileSize) Raise(LEDRA_TABLEFULL);
}

void TIndexFile::CountNewBuffer() {
  // NextPage must move with each added page, as GetLastBufferNumber is derived from it.
  ++header_.NextPage;
  MarkHeaderChanged();
}

// Divides the engine's memory allowance by the cost of one page, taken as the average room of the
// cached pages plus the TPage object. The average never counts for less than a new page's room:
// with pages of 4096 bytes that is 4083 + 512 = 4595.
std::int32_t TIndexFile::GetMaxBuffers() {
  const std::int64_t cached = BufferCount();
  // An empty cache has no average and would divide by zero, so a new page's room stands in.
  const std::int64_t room = cached > 0 ? CachedRoomBytes() / cached : GetPageRoomBytes();
  const std::int64_t per_buffer = std::max<std::int64_t>(room, GetPageRoomBytes()) +
                                  static_cast<std::int64_t>(sizeof(TPage));
  const std::int64_t count = Engine().MaxIndexBufferSize / per_buffer;
  // At least one page is allowed however small the allowance. The inner max keeps the upper bound
  // from falling below 1, for which std::clamp is undefined.
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(count, 1, std::max(1, Engine().MaxIndexBufferCount)));
}

// Replaces the header in memory with the one in the file; changes not yet written are lost, along
// with their mark.
void TIndexFile::ReadHeader() {
  std::array<std::uint8_t, kTableFileHeaderSize> image{};
  {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, 0);
    ReadBuffer(image.data(), kTableFileHeaderSize, false);
  }
  // Takes the bytes as they stand in the file, so it must come before the decryption, which works
  // in place.
  NoteHeadBytes(0, image.data(), kTableFileHeaderSize);
  if (Encrypted) Table.Decrypt(image);
  const TIndexHeader decoded = DecodeIndexHeader(image);
  // Compared before header_ is overwritten, while the old count is still there.
  if (decoded.IndexCount != header_.IndexCount) ++definitions_version_;
  header_ = decoded;
  header_changed_ = false;
}

// Another user's write shows as a different ChangeCount. The test itself refreshes header_ but not
// the definitions, which ReadIndexDescriptors must fetch.
bool TIndexFile::HeaderChanged() {
  const std::uint32_t before = header_.Common.ChangeCount;
  ReadHeader();
  return header_.Common.ChangeCount != before;
}

bool TIndexFile::WriteHeader(bool force) {
  if (!force && !header_changed_) return false;
  // Raised before encoding, so that the written image carries the new count and HeaderChanged in
  // another user's object notices it.
  ++header_.Common.ChangeCount;
  std::array<std::uint8_t, kTableFileHeaderSize> image{};
  EncodeIndexHeader(header_, image);
  // Encrypts the image alone; header_ stays readable.
  if (Encrypted) Table.Encrypt(image);
  {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, 0);
    WriteBuffer(image.data(), kTableFileHeaderSize);
  }
  Table.Written = true;
  header_changed_ = false;
  return true;
}

void TIndexFile::MarkHeaderChanged() {
  // The count moves here and again in WriteHeader, for example 7 to 8 to 9. That does no harm,
  // since HeaderChanged asks only whether it differs.
  ++header_.Common.ChangeCount;
  Changed();
  Table.Written = true;
}

void TIndexFile::Empty() {
  TBufferedFile::Empty();
  // Leaf positions noted earlier point into pages that are gone; moving the key count ends their
  // validity.
  NoteKeyChange();
  header_.Common.Format = kTableFileFormat;
  header_.Common.ChangeCount = 0;
  header_.NextPage = 1;
  header_.FirstFreePage = 0;
  header_.RootPages.fill(0);
  header_.DataRootPages.fill(0);
  header_.KeyOrder = kCurrentKeyOrder;  // no key is left of an older order
  Changed();
}

void TIndexFile::ReadIndexDescriptors() {
  std::vector<std::uint8_t> area(kIndexDefinitionsSize);
  {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, kIndexDefinitionsOffset);
    ReadBuffer(area.data(), kIndexDefinitionsSize, false);
  }
  if (Encrypted) Table.Decrypt(area);
  DecodeIndexDescriptors(area);
}

// Needs header_.IndexCount set beforehand. Entries past the count become empty definitions,
// whatever bytes the area still holds there.
void TIndexFile::DecodeIndexDescriptors(std::span<const std::uint8_t> area) {
  descriptors_.fill(TIndexDescriptor{});
  ++definitions_version_;
  const auto entry = [&](std::int32_t index) {
    return std::span<const std::uint8_t, kIndexDescriptorBytes>(
        area.data() + static_cast<std::ptrdiff_t>(index) * kIndexDescriptorBytes,
        kIndexDescriptorBytes);
  };
  const std::int32_t count = std::min<std::int32_t>(header_.IndexCount, kMaxSecondaryIndexes);
  // Entry 0 is the primary index, so a count of 3 decodes entries 0 to 3.
  for (std::int32_t i = 0; i <= count; ++i) descriptors_[i] = DecodeIndexDescriptor(entry(i));
  // The text index has a fixed entry that IndexCount does not cover, so it is decoded apart.
  descriptors_[kTextIndexEntry] = DecodeIndexDescriptor(entry(kTextIndexEntry));
  definitions_changed_ = false;
}

std::vector<std::uint8_t> TIndexFile::EncodeIndexDescriptors() const {
  // Entries not in use are stored as zeros, which clears what a deleted index left in the file.
  std::vector<std::uint8_t> area(kIndexDefinitionsSize, 0);
  const auto entry = [&](std::int32_t index) {
    return std::span<std::uint8_t, kIndexDescriptorBytes>(
        area.data() + static_cast<std::ptrdiff_t>(index) * kIndexDescriptorBytes,
        kIndexDescriptorBytes);
  };
  const std::int32_t count = std::min<std::int32_t>(header_.IndexCount, kMaxSecondaryIndexes);
  for (std::int32_t i = 0; i <= count; ++i) EncodeIndexDescriptor(descriptors_[i], entry(i));
  EncodeIndexDescriptor(descriptors_[kTextIndexEntry], entry(kTextIndexEntry));
  return area;
}

void TIndexFile::TakeIndexDescriptors(std::int32_t index_count,
                                      std::span<const std::uint8_t> area) {
  if (index_count < 0 || index_count > kMaxSecondaryIndexes ||
      area.size() != static_cast<std::size_t>(kIndexDefinitionsSize)) {
    throw std::out_of_range("index definitions");
  }
  // Set before decoding, which takes its number of entries from here.
  header_.IndexCount = static_cast<std::uint8_t>(index_count);
  DecodeIndexDescriptors(area);
  // Must follow DecodeIndexDescriptors, which clears this flag as it does after a read; here the
  // definitions still have to be written to this file.
  definitions_changed_ = true;
  Changed();
}

bool TIndexFile::WriteIndexDescriptors(bool force) {
  if (!force && !definitions_changed_) return false;
  std::vector<std::uint8_t> area = EncodeIndexDescriptors();
  if (Encrypted) Table.Encrypt(area);
  {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, kIndexDefinitionsOffset);
    WriteBuffer(area.data(), kIndexDefinitionsSize);
  }
  if (Table.ForceBufferFlush()) FlushOS();
  definitions_changed_ = false;
  return true;
}

bool TIndexFile::CursorTableChanged(TDataCursor*) { return false; }

namespace {

struct TIndexHeaderState {
  TIndexHeader Header;
  bool Changed = false;
};

}  // namespace

void TIndexFile::SaveHeaderState(std::any& state) const {
  // Every row write keeps the header: straight into the room of the last one, no temporary.
  if (auto* kept = std::any_cast<TIndexHeaderState>(&state)) {
    kept->Header = header_;
    // The flag is kept with the header, so that a restore also brings back whether a write was
    // still due.
    kept->Changed = header_changed_;
    return;
  }
  state = TIndexHeaderState{header_, header_changed_};
}

void TIndexFile::RestoreHeaderState(const std::any& state) {
  // A state that holds no saved header changes nothing. The definitions are not part of the state
  // and stay as they are now.
  if (const auto* saved = std::any_cast<TIndexHeaderState>(&state)) {
    if (saved->Header.IndexCount != header_.IndexCount) ++definitions_version_;
    header_ = saved->Header;
    header_changed_ = saved->Changed;
  }
}

}  // namespace dbe
