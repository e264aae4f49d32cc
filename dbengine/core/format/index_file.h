// The index file of a table: its header (free pages, page count, root pages), the 32 index
// definitions and the cache of its B-tree pages (TPage). Layout in index_file_header.h and
// index_page_layout.h. Owned by the table (TTableFileOwner), which sets PageSize and Encrypted from
// its data header before opening or creating the file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/header_check.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/format/index_header_check.h"

namespace dbe {

class TPage;

class TIndexFile : public TBufferedFile {
 public:
  // Page sizes a table may have.
  static constexpr std::int32_t kMinPageSize = 1024;
  static constexpr std::int32_t kMaxPageSize = 16384;

  TIndexFile(TFileEngine& engine, TTableFileOwner& table);
  ~TIndexFile() override;

  // Raises 12035 or 12036 for a foreign or outdated header, 8961 for a bad page size or more
  // than 30 secondary indexes.
  void Open() override;
  // Zeroes the definitions, then closes.
  void Close() override;
  // A new file: zeroed definitions, format 6, the engine's signature, no pages.
  void CreateFile() override;

  std::unique_ptr<TBuffer> NewBuffer() override;
  // 8965.
  [[noreturn]] void RaiseCorrupt() override;
  // 9479 when one more page would pass the engine's largest table file.
  void CheckGrowth() override;
  void CountNewBuffer() override;
  // The bound counts each cached page at the room it holds (CachedRoomBytes), which its
  // expanded entries and the room an overfull page takes before it splits make larger than
  // the page's data size.
  std::int32_t GetMaxBuffers() override;
  // The data room a page is made with: the page's data and an eighth of the page more, so that
  // an overfull page (one entry past its capacity, before the split) needs no second allocation.
  std::int32_t GetPageRoomBytes() { return GetBufferDataSize() + PageSize / 8; }
  std::int32_t GetReserveCount() override { return 1; }
  std::int32_t GetBufferSize() override { return PageSize; }
  std::int32_t GetBufferDataSize() override { return PageSize - 13; }
  std::int64_t GetDataOffset() override { return kIndexPagesOffset; }
  // A page's image fills the page, the room after its entries zeroed.
  bool SavesWholeBuffers() const override { return true; }
  // An encrypted page is decrypted where it was read.
  bool LoadsChangeReadArea() const override { return Encrypted; }
  // Final: a descent asks it at every level, and the call then needs no dispatch.
  std::int32_t GetLastBufferNumber() final { return header_.NextPage - 1; }
  std::int32_t GetChangeCount() final {
    return static_cast<std::int32_t>(header_.Common.ChangeCount);
  }
  std::int32_t GetSearchDepth() override { return 2; }
  std::int32_t GetGrowBy() override { return 4; }
  std::int32_t GetReadAheadCount(TDataCursor*, std::uint8_t) override { return 1; }
  void ReadHeader() override;
  bool WriteHeader(bool force) override;
  void MarkHeaderChanged() override;
  // Cuts the file back to its definitions and forgets every page; the definitions stay. The
  // keys built from then on are of the current order.
  void Empty() override;
  // Both check against *FieldDefinitions (none while it is unset); the cursor that carries
  // the repair mode and the log is not asked yet, so RepairHeader only verifies, silently.
  bool VerifyHeader(TDataCursor* cursor) override;
  bool RepairHeader(TDataCursor* cursor) override;
  // Raises 8961 at the first fault of the free-page head, a definition (its key fields looked
  // up in fields, the data file's definitions) or a root page. True otherwise.
  bool VerifyHeader(std::span<const TFieldDescriptor> fields);
  // Reports every fault through log and, unless verify_only, mends the definitions, deletes the
  // indexes whose key cannot be mended, sets the current format and marks the header and the
  // definitions changed (the caller writes them). Page pointers are left for the table's
  // repair, which rebuilds the indexes. Raises nothing for what it checks; true when nothing
  // was wrong.
  bool RepairHeader(std::span<const TFieldDescriptor> fields, bool verify_only,
                    const THeaderLog& log);
  bool HeaderChanged() override;
  // No cursor test exists at this level: a change is never reported here.
  bool CursorTableChanged(TDataCursor* cursor) override;
  void SaveHeaderState(std::any& state) const override;
  void RestoreHeaderState(const std::any& state) override;

  // index: 0..31 for every accessor below.
  std::int32_t GetRootPage(std::int32_t index) const;
  void SetRootPage(std::int32_t index, std::int32_t page);
  std::int32_t GetDataRootPage(std::int32_t index) const;
  void SetDataRootPage(std::int32_t index, std::int32_t page);
  // The head of the free-page list, or the next page number when the list is empty.
  std::int32_t GetFreePage() const;
  void SetFreePage(std::int32_t page);
  std::int32_t GetIndexCount() const { return header_.IndexCount; }
  void SetIndexCount(std::int32_t count);
  bool HasDefaultPrimaryIndex() const;
  // Inline: every BLOB open asks for the text index's.
  const TIndexDescriptor& GetIndexDescriptor(std::int32_t index) const {
    CheckIndexNumber(index);
    return descriptors_[static_cast<std::size_t>(index)];
  }
  // Takes the whole definition (marks cleared, the index to be rebuilt). The text index and
  // resets use it.
  void SetIndexDescriptor(std::int32_t index, const TIndexDescriptor& definition);
  // Takes only the name, the descending fields and the field numbers (fields renumbered).
  void UpdateIndexDescriptor(std::int32_t index, const TIndexDescriptor& definition);
  // Raises 9993, 9487 or 12292 (field_is_blob tells which key fields are BLOBs).
  void SetPrimaryIndex(const TIndexDescriptor& definition,
                       const std::array<bool, kMaxIndexFields>& field_is_blob = {});
  // Raises 9487, 10010, 10022, 10027 or 12292.
  void AddSecondaryIndex(const TIndexDescriptor& definition,
                         const std::array<bool, kMaxIndexFields>& field_is_blob = {});
  void DeleteIndex(std::int32_t index, bool remove);
  // A unique index made to take records whose keys are equal, every record kept: a secondary
  // index keys by the RecordID too; the primary index, which must be unique, becomes the
  // default one.
  void AcceptEqualKeys(std::int32_t index);
  // The primary or a secondary definition bears the name (letter case ignored).
  bool IndexNameExists(const std::string& name) const;
  void ReadIndexDescriptors();
  bool WriteIndexDescriptors(bool force);
  // The 32 definitions as stored, unencrypted.
  std::vector<std::uint8_t> EncodeIndexDescriptors() const;
  // Takes the index count and the definitions (as EncodeIndexDescriptors gives them) of another
  // file, to be written with the header: a rebuild into a fresh file starts from them.
  void TakeIndexDescriptors(std::int32_t index_count, std::span<const std::uint8_t> area);
  // A remote table: the header image and the definitions area as the server sent them (no file
  // is open). 15002 for an area of another size.
  void ReadRemoteHeader(std::span<const std::uint8_t> header,
                        std::span<const std::uint8_t> definitions);

  // Takes the head of the free-page list, or a new zero-filled page at the end of the file,
  // pinned and cleared for the index (index: its number, or kTextIndexEntry for a text-index
  // parameter page); the list's head moves to the page's link. False (page nullptr) as
  // GetBuffer: the table changed under the cursor. A link that names no page raises 8965.
  bool TakeFreePage(TDataCursor* cursor, std::uint8_t index, TPage*& page);
  // Puts the page, held by the caller, at the head of the free-page list with no entries:
  // pages are reused last freed, first taken.
  void PutFreePage(TPage& page);

  const TIndexHeader& Header() const { return header_; }
  // The keys were written in an older text order: an index of a table under a locale must be
  // built again before it is read.
  bool KeysInOlderOrder() const { return header_.KeyOrder != kCurrentKeyOrder; }
  // The keys were found to hold in the current order as they are: the header says so.
  void MarkKeysOfCurrentOrder() {
    header_.KeyOrder = kCurrentKeyOrder;
    MarkHeaderChanged();
  }

  // Key insertions and removals made through this object, counted in memory only: a leaf
  // position noted after one change holds while the count stands.
  std::uint64_t KeyChanges() const { return key_changes_; }
  // Moves whenever the index count or a definition may have changed (edits, reads, repairs,
  // opens and closes), so that what is made from the definitions can be kept while it stands.
  std::uint64_t DefinitionsVersion() const { return definitions_version_; }
  void NoteKeyChange() { ++key_changes_; }

  // Levels from the root at which the last descent of each index leaves memos.
  static constexpr std::int32_t kDescentMemoLevels = 5;
  // Where the last descent of the index found its page at each level, root first (element 0),
  // kDescentMemoLevels of them, so that the next descent takes a page it meets again without a
  // lookup while the cache still holds it (TBufferMemo); nullptr for an index past those kept.
  // One call per descent: its levels index the array themselves.
  TBufferMemo* DescentMemos(std::int32_t index) {
    if (index < 0 || index >= kIndexEntryCount) return nullptr;
    return descent_memos_[static_cast<std::size_t>(index)].data();
  }
  // The memo of one level (0: the root); nullptr for an index or level past those kept.
  TBufferMemo* DescentMemo(std::int32_t index, std::int32_t level) {
    TBufferMemo* memos = DescentMemos(index);
    if (memos == nullptr || level < 0 || level >= kDescentMemoLevels) return nullptr;
    return memos + level;
  }

  // A second memo for each page a descent found by lookup, by page number (one slot for a few
  // numbers, the later taking it): keys that fall into many pages of a level by turns (an index
  // on a column of few values) take each page again without a lookup while the cache holds it.
  static constexpr std::int32_t kPageMemos = 128;
  TBufferMemo& PageMemo(std::int32_t number) {
    return page_memos_[static_cast<std::size_t>(number) & (kPageMemos - 1)];
  }

  // Set by the table from its data header before Open or CreateFile.
  std::int32_t PageSize = 4096;
  bool Encrypted = false;
  // The data file's field definitions, for the header checks through the cursor interface;
  // set by the table, which owns both files. Not owned.
  const std::vector<TFieldDescriptor>* FieldDefinitions = nullptr;

 private:
  // An index entry's number, 0 to kIndexEntryCount - 1: std::out_of_range otherwise.
  static void CheckIndexNumber(std::int32_t index) {
    if (index < 0 || index >= kIndexEntryCount) throw std::out_of_range("index number");
  }
  [[noreturn]] void Raise(TErrorCode code, const std::string& index_name = {});
  void CheckPageSize();
  void Changed() { header_changed_ = true; }
  void DecodeIndexDescriptors(std::span<const std::uint8_t> area);

  TIndexHeader header_;
  TIndexDefinitions descriptors_{};
  bool header_changed_ = false;
  bool definitions_changed_ = false;
  std::uint64_t key_changes_ = 0;
  // Memos only: each names a buffer of this file's own cache, never owned.
  std::array<std::array<TBufferMemo, kDescentMemoLevels>, kIndexEntryCount> descent_memos_{};
  std::array<TBufferMemo, kPageMemos> page_memos_{};
  std::uint64_t definitions_version_ = 0;
};

}  // namespace dbe
