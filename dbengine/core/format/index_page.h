// One B-tree page of the index file held in the cache: its 13-byte header apart, its entries
// expanded to fixed-size slots (layout in index_page_layout.h) so that searches index them
// directly, and the settings of the index it belongs to. Entry numbers are 1-based.
//
// The expanded entries start a front offset into the data: an entry comes in or goes out by
// moving the shorter side of the page, so the slots before the first entry are room left by
// removals there, read by nothing. A load starts them at 0 again; the stored image never
// holds that room.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "dbengine/core/files/buffer.h"
#include "dbengine/core/format/index_page_layout.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

class TIndexFile;

class TPage final : public TBuffer {
 public:
  explicit TPage(TIndexFile& owner);

  // Also the page header and the index settings.
  void AssignState(const TBuffer& other) override;
  void RestoreBytes(std::int32_t offset, std::span<const std::uint8_t> bytes) override;
  // Takes out the entry InsertEntry or AppendEntry put in, saved being what InsertUndoState
  // gave before that insert: the data, the entry count and the compressed size come back as
  // they were, the compression counts of the entry after included.
  void TakeBackEntry(std::int32_t entry, std::uint64_t saved) override;
  // init_arg: the index number whose settings the page takes; 128, 255 and other numbers
  // beyond the definitions leave them zero.
  void Clear(std::uint8_t init_arg) override;
  // Unless pinned, Modified or Keep: decrypts the P-byte image in place when the table is
  // encrypted and expands it; a page that cannot be right raises the file's 8965.
  void LoadFrom(const std::uint8_t* source) override;
  // Writes the P-byte image, encrypted when the table is.
  void SaveTo(std::uint8_t* destination) override;
  void SetData(const void* source) override;
  // The room before the entries and the expanded entries (or a parameter page's bytes): nothing
  // past DataSize is ever read, and the room beyond it grows with the entries.
  std::int32_t BytesInUse() const override { return DataSize; }

  std::uint8_t PageType() const { return header_.Type; }
  void SetPageType(std::uint8_t type);
  std::uint16_t EntryCount() const { return header_.EntryCount; }
  // Sizes the data for the count (a parameter page keeps its raw P - 13 bytes).
  void SetEntryCount(std::uint16_t count);
  std::int32_t PrevPage() const { return header_.PrevPage; }
  void SetPrevPage(std::int32_t page);
  std::int32_t NextPage() const { return header_.NextPage; }
  void SetNextPage(std::int32_t page);
  std::uint16_t CompressedSize() const { return header_.CompressedSize; }
  void SetCompressedSize(std::uint16_t size);
  const TPageFormat& Format() const { return format_; }

  // Requires for the entry operations: 1 <= n <= EntryCount().
  // Writes through the pointer reach the key; a count changes through SetCount, or else
  // SetEntryCount or ComputeCompressedSize must follow the write.
  std::uint8_t* GetEntryKey(std::int32_t n) { return Entry(n); }
  // Inline: a removal of a leaf's first key sets it in each parent on the way up.
  void SetEntryKey(std::int32_t n, const std::uint8_t* key) {
    CopyEntryBytes(Entry(n), key, format_.KeyLength);
    Changed();
  }
  // 0 on an empty page; setting does nothing there.
  // Inline: a walk's step reads one per entry it passes.
  std::int32_t GetReference(std::int32_t n) const {
    if (header_.EntryCount == 0) return 0;
    return ReadInt32LE(std::span(Entry(n) + ReferenceOffset(format_), 4));
  }
  void SetReference(std::int32_t n, std::int32_t value);
  // The references of references.size() entries from entry first on (at most to the last
  // entry), in entry order or reversed: a walk takes a run of a leaf's at once.
  void GetReferences(std::span<std::int32_t> references, bool reversed,
                     std::int32_t first = 1) const;
  // The subtree key count of an inner entry; 1 in a leaf, 0 on an empty page. The setters act
  // only on a non-empty inner page that keeps counts.
  std::int32_t GetCount(std::int32_t n) const;
  void SetCount(std::int32_t n, std::int32_t value);
  // One up or down, where SetCount would write: a count already at the end of the range, as
  // only a damaged file gives, stays there.
  void IncCount(std::int32_t n) { StepCount(n, 1); }
  void DecCount(std::int32_t n) { StepCount(n, -1); }
  // The same for the count at offset, as CountOffset gave it (never -1), delta being 1 or -1:
  // a descent that kept the count's bytes first asks for the offset once.
  void StepCountAt(std::int32_t offset, std::int32_t delta) {
    std::uint8_t* at = Data() + offset;
    const std::int32_t count = ReadInt32LE(std::span(at, 4));
    if (count == (delta > 0 ? INT32_MAX : INT32_MIN)) return;
    WriteInt32LE(count + delta, std::span(at, 4));
    if (total_keys_) *total_keys_ += delta;
    Changed();
  }
  // Where entry n starts in the data (n may be one past the last).
  std::int32_t EntryOffset(std::int32_t n) const { return front_ + (n - 1) * entry_bytes_; }
  // Bytes from one entry to the next: ExpandedEntryBytes of the page's type.
  std::int32_t EntryBytes() const { return entry_bytes_; }
  // The data bytes [From, To) an entry change can touch; To = kToEnd: all from From on, the
  // room the page grows by included.
  struct TDataRange {
    static constexpr std::int32_t kToEnd = INT32_MAX;
    std::int32_t From = 0;
    std::int32_t To = kToEnd;
  };
  // What InsertEntry at the 0-based position, and the compression upkeep after it, change.
  TDataRange InsertChanges(std::int32_t position) const;
  // What TakeBackEntry needs to undo InsertEntry (or AppendEntry) at the 0-based position and
  // the compression upkeep after it; none when that insert moves the entries before it into
  // the front room, whose old bytes would be lost.
  std::optional<std::uint64_t> InsertUndoState(std::int32_t position) const;
  // What the compression upkeep before DeleteEntry of the entry numbered position, and the
  // removal, change.
  TDataRange RemoveChanges(std::int32_t position) const;
  // What MoveEntry from the entry numbered from to the number to changes: the slots between,
  // or, when the first entry goes through the front room, the slots from the new one's on.
  TDataRange MoveChanges(std::int32_t from, std::int32_t to) const;
  // Where in the data SetCount writes entry n's count (4 bytes), or -1 when the page keeps no
  // counts and SetCount changes nothing.
  // Inline: every inner level of a descent that changes a count asks for it.
  std::int32_t CountOffset(std::int32_t n) const {
    if (header_.EntryCount == 0 || !KeepsCounts()) return -1;
    return EntryOffset(n) + SubtreeCountOffset(format_);
  }
  // Keys below the page: its entries in a leaf, the sum of the counts in an inner page (summed
  // once, then kept with the counts: every append asks the root for it).
  std::int32_t TotalKeys() const;
  // Keys of the entries before entry n.
  std::int32_t KeysBefore(std::int32_t n) const;

  // Puts the key in a new entry at the 0-based position, which then becomes its 1-based number.
  void InsertEntry(const std::uint8_t* key, std::int32_t& position);
  // Puts the key with its reference after the last entry and keeps the compressed size in
  // step: InsertEntry at the end, SetReference and UpdateCompression, without moving entries.
  // Requires: a leaf (its entries keep no counts).
  void AppendEntry(const std::uint8_t* key, std::int32_t reference);
  // InsertEntry, SetReference and UpdateCompression of the new entry in one: a leaf taking a
  // key between others. Requires: a leaf (its entries keep no counts).
  void InsertLeafEntry(const std::uint8_t* key, std::int32_t reference, std::int32_t& position);
  // Takes out the entry numbered position; position is cut to the new count.
  void DeleteEntry(std::int32_t& position);
  // DeleteEntry of the entry numbered from, then the key with its reference put in where it
  // becomes entry number to, as InsertEntry, SetReference and UpdateCompression leave it. Only
  // the entries between move, each by one slot; or, when the first entry goes further than the
  // entries after the new one number, its slot joins the front room and those entries move.
  // Requires: a leaf whose entries are not compressed, 1 <= from, to <= EntryCount().
  void MoveEntry(std::int32_t from, std::int32_t to, const std::uint8_t* key,
                 std::int32_t reference);

  // Entries an inner page or an uncompressed leaf holds.
  std::int32_t Capacity() const;
  bool IsOverfull() const;
  // Keeps the counts and the compressed size of a compressed leaf in step: called after entry
  // n was inserted, or before it is removed. Elsewhere it only zeroes the compressed size
  // (inline: every insert and removal of a plain page comes this way).
  void UpdateCompression(std::int32_t n, bool inserted, bool no_size_change) {
    if (!IsCompressed()) {
      header_.CompressedSize = 0;
      Changed();
      return;
    }
    UpdateCompressedLeaf(n, inserted, no_size_change);
  }
  // Works out every entry's counts and the compressed size from scratch.
  void ComputeCompressedSize();
  // The compressed size summed again over every entry, the counts of the first recounted
  // entries worked out again first and the rest's taken as they stand: for entries moved with
  // their key before them.
  void RecountCompressedSize(std::int32_t recounted);

 private:
  TIndexFile& File() const;
  // Expanded entries sit one after another, a fixed stride apart.
  std::uint8_t* Entry(std::int32_t n) { return Data() + EntryOffset(n); }
  const std::uint8_t* Entry(std::int32_t n) const { return Data() + EntryOffset(n); }
  // The key into the slot at at, the rest of the slot (reference, count and the compression
  // counts) zero.
  void PutEntryKey(std::uint8_t* at, const std::uint8_t* key);
  // Sets the count and sizes the data for it after the front room.
  void Resize(std::uint16_t count);
  // Whether InsertEntry at the 0-based position moves the entries before it (one slot toward
  // the front) rather than those after it.
  bool InsertMovesFront(std::int32_t position) const;
  // Whether DeleteEntry of the entry numbered position moves the entries before it (one slot
  // back) rather than those after it. The front room stays within a page's size.
  bool RemoveMovesFront(std::int32_t position) const;
  // Whether MoveEntry leaves the first entry's slot to the front room.
  bool MoveGoesThroughFront(std::int32_t from, std::int32_t to) const;
  bool IsCompressed() const { return IsCompressedLeaf(format_, header_.Type); }
  // UpdateCompression of a compressed leaf.
  void UpdateCompressedLeaf(std::int32_t n, bool inserted, bool no_size_change);
  bool KeepsCounts() const { return IsInnerPageType(header_.Type) && !format_.NoKeyStatistics; }
  std::int32_t StoredSize(std::int32_t n) const;
  void ComputeCounts(std::int32_t n, const std::uint8_t* previous_key);
  void AddToCompressedSize(std::int32_t delta);
  // The counts of the entries from first up to, not including, end (of an inner page).
  std::int64_t SumCounts(std::int32_t first, std::int32_t end) const;
  // Requires: delta is 1 or -1. Subtree counts come from the file: a damaged one at either
  // end of the range stays there. Inline: every inner level of a descent that changes a
  // count comes here.
  void StepCount(std::int32_t n, std::int32_t delta) {
    const std::int32_t offset = CountOffset(n);
    if (offset >= 0) StepCountAt(offset, delta);
  }
  void Changed() { Modified = true; }
  // The slot size after the type or the format changed.
  void NoteLayout() { entry_bytes_ = ExpandedEntryBytes(format_, header_.Type); }
  // A type of the other kind (leaf or inner) given to a page with entries: each keeps its key
  // and reference in a slot of the new size, the rest of the slot zero.
  void Relayout(std::int32_t old_entry_bytes);

  TPageHeader header_;
  TPageFormat format_;
  std::int32_t entry_bytes_ = 0;
  // Bytes of the data before entry 1: a whole number of slots, 0 on a parameter page.
  std::int32_t front_ = 0;
  // The unclamped sum of an inner page's counts once asked for: SetCount, InsertEntry and
  // DeleteEntry move it with the counts; whatever replaces entries wholesale (a load, a clear,
  // another page's state, a new count or type, entries copied in) drops it.
  mutable std::optional<std::int64_t> total_keys_;
};

}  // namespace dbe
