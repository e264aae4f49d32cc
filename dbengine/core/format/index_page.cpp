/*
 * Keeps one index page in memory as entries of equal width and edits them in place. LoadFrom
 * decrypts and expands a stored image into that form, and SaveTo packs and encrypts it again. The
 * entries start after front_ bytes of unused room, so an insert or removal can shift whichever
 * side has fewer entries. Edits must also keep two derived values true: the compressed size in the
 * header, which decides whether a leaf is overfull, and total_keys_, a cached sum of the subtree
 * counts that is dropped or adjusted when they change.
 */
#include "dbengine/core/format/index_page.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <typeinfo>
#include <vector>

#include "dbengine/core/files/table_file_owner.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

TPage::TPage(TIndexFile& owner) : TBuffer(owner, owner.GetPageRoomBytes()) {
  format_.PageSize = owner.GetBufferSize();
  NoteLayout();
}

TIndexFile& TPage::File() const { return static_cast<TIndexFile&>(Owner); }

void TPage::AssignState(const TBuffer& other) {
  // An exact type test: every pre-image of a page is a page, and this runs at each one taken.
  if (typeid(other) == typeid(TPage)) {
    // front_ and entry_bytes_ go with the header because each entry's address is reckoned from
    // them.
    const auto* page = static_cast<const TPage*>(&other);
    header_ = page->header_;
    format_ = page->format_;
    front_ = page->front_;
    entry_bytes_ = page->entry_bytes_;
    SetDataSize(page->DataSize);
    DataSize = page->DataSize;
  }
  total_keys_.reset();
  TBuffer::AssignState(other);
}

void TPage::RestoreBytes(std::int32_t offset, std::span<const std::uint8_t> bytes) {
  TBuffer::RestoreBytes(offset, bytes);
  // The restored bytes may include subtree counts, so the cached sum is dropped and built again by
  // the next KeysBefore that needs it.
  total_keys_.reset();
}

void TPage::Clear(std::uint8_t init_arg) {
  TBuffer::Clear(init_arg);
  header_ = TPageHeader{};
  format_ = TPageFormat{};
  format_.PageSize = File().GetBufferSize();
  front_ = 0;
  total_keys_.reset();
  // An argument of 32 or more names no index: the format then keeps its defaults apart from the
  // page size. The layout is noted only after this, since the entry width follows from the key
  // length.
  if (init_arg < kIndexEntryCount) {
    const TIndexDescriptor& index = File().GetIndexDescriptor(init_arg);
    format_.KeyLength = index.KeySize;
    format_.Unique = index.Unique;
    format_.Compression = index.Compression;
    format_.NoKeyStatistics = index.NoKeyStatistics;
  }
  NoteLayout();
  DataSize = 0;
}

// The format must already be that of the page's index, as Clear sets it: the image is expanded by
// format_, and only the header comes from the image itself.
void TPage::LoadFrom(const std::uint8_t* source) {
  // A pinned or modified page holds content that the file's image would overwrite, so the load is
  // skipped. Keep works once: skipping uses it up, and it does not hold off the next load.
  if (PinCount > 0 || Modified || Keep) {
    Keep = false;
    return;
  }
  // The read area is scratch: the image is decrypted where it lies.
  const std::span<std::uint8_t> image(const_cast<std::uint8_t*>(source),
                                      static_cast<std::size_t>(format_.PageSize));
  // Decryption comes before the header is decoded, because the header is encrypted along with the
  // rest of the page.
  if (File().Encrypted) File().Table.Decrypt(image);
  const TPageHeader header = DecodePageHeader(image.first<kPageHeaderBytes>());
  const std::int32_t size = ExpandedDataBytes(format_, header);
  if (size < 0) File().RaiseCorrupt();
  SetDataSize(size);
  // The expansion writes every byte up to size: only the room past it needs clearing.
  if (!ExpandPageEntries(format_, image, header,
                         std::span(DataForLoad(size), static_cast<std::size_t>(size)))) {
    File().RaiseCorrupt();
  }
  // The header is taken over only once the expansion has succeeded. The layout follows it, since
  // the entry width depends on the page type, and the fresh entries begin at byte 0 with no front
  // room.
  header_ = header;
  NoteLayout();
  front_ = 0;
  DataSize = size;
  Modified = false;
  total_keys_.reset();
}

void TPage::SaveTo(std::uint8_t* destination) {
  const std::span<std::uint8_t> image(destination, static_cast<std::size_t>(format_.PageSize));
  // DataSize counts the front room too: with front_ 48 and DataSize 288, the 240 bytes from offset
  // 48 are packed. The flags below are cleared only after packing and encryption, so a page that
  // fails to pack still counts as modified.
  if (!PackPageImage(format_, header_,
                     std::span(Data() + front_, static_cast<std::size_t>(DataSize - front_)),
                     image)) {
    File().RaiseCorrupt();
  }
  if (File().Encrypted) File().Table.Encrypt(image);
  Queued = false;
  Modified = false;
}

void TPage::SetData(const void* source) {
  TBuffer::SetData(source);
  total_keys_.reset();
}

void TPage::SetPageType(std::uint8_t type) {
  header_.Type = type;
  // NoteLayout overwrites the width, and Relayout needs the old one to find the entries where they
  // still lie.
  const std::int32_t old_entry_bytes = entry_bytes_;
  NoteLayout();
  if (entry_bytes_ != old_entry_bytes && header_.EntryCount > 0 && type != kParameterPage) {
    Relayout(old_entry_bytes);
  }
  total_keys_.reset();
  // A parameter page holds no entries of key width: its data is the whole area after the page
  // header, whatever its entry count says.
  if (type == kParameterPage) {
    front_ = 0;
    DataSize = format_.PageSize - kPageHeaderBytes;
    SetDataSize(DataSize);
  }
  Changed();
}

// Expects the new type and entry width to be in place already. The entries go through a separate
// copy because a wider stride written in place would run over entries not yet read. Only key and
// reference survive; the bytes after them become zero, so subtree counts have to be set again by
// the caller.
void TPage::Relayout(std::int32_t old_entry_bytes) {
  const std::int32_t count = header_.EntryCount;
  const auto kept = static_cast<std::size_t>(format_.KeyLength + 4);  // key and reference
  std::vector<std::uint8_t> entries(static_cast<std::size_t>(count) * kept);
  for (std::int32_t n = 0; n < count; ++n) {
    std::memcpy(entries.data() + static_cast<std::size_t>(n) * kept,
                Data() + front_ + n * old_entry_bytes, kept);
  }
  front_ = 0;
  Resize(static_cast<std::uint16_t>(count));
  for (std::int32_t n = 1; n <= count; ++n) {
    std::uint8_t* at = Entry(n);
    std::memcpy(at, entries.data() + static_cast<std::size_t>(n - 1) * kept, kept);
    std::memset(at + kept, 0, static_cast<std::size_t>(entry_bytes_) - kept);
  }
  header_.CompressedSize = 0;
  if (IsCompressed()) ComputeCompressedSize();
}

void TPage::SetEntryCount(std::uint16_t count) {
  total_keys_.reset();
  if (header_.Type == kParameterPage) {
    // Here the count is just a header number, and the data size stays as SetPageType set it.
    header_.EntryCount = count;
  } else {
    if (count == 0) front_ = 0;  // an empty page has no room to keep
    Resize(count);
  }
  Changed();
}

// The size includes the front room: front_ 48 and 10 entries of 24 bytes give 288. Growing may
// allocate, so the methods here that add a slot fetch their Entry pointer again afterwards. A
// changed front_ must be stored before the call.
void TPage::Resize(std::uint16_t count) {
  header_.EntryCount = count;
  DataSize = front_ + count * entry_bytes_;
  SetDataSize(DataSize);
}

void TPage::SetPrevPage(std::int32_t page) {
  header_.PrevPage = page;
  Changed();
}

void TPage::SetNextPage(std::int32_t page) {
  header_.NextPage = page;
  Changed();
}

void TPage::SetCompressedSize(std::uint16_t size) {
  header_.CompressedSize = size;
  Changed();
}

// Everything after the key is zeroed, so the reference and the counts must be written after this
// call, not before it.
void TPage::PutEntryKey(std::uint8_t* at, const std::uint8_t* key) {
  CopyEntryBytes(at, key, format_.KeyLength);
  ZeroEntryBytes(at + format_.KeyLength,
                 static_cast<std::size_t>(entry_bytes_ - format_.KeyLength));
}

// Copies as many references as fit, starting at entry first; a first outside the page leaves the
// span untouched. Reversed fills only the part used: with 5 entries, first 3 and room for 10,
// entries 5, 4 and 3 land in places 0, 1 and 2.
void TPage::GetReferences(std::span<std::int32_t> references, bool reversed,
                          std::int32_t first) const {
  if (first < 1 || first > EntryCount()) return;
  const std::size_t count = std::min<std::size_t>(
      references.size(), static_cast<std::size_t>(EntryCount() - first + 1));
  const auto stride = static_cast<std::ptrdiff_t>(entry_bytes_);
  const std::uint8_t* at = Entry(first) + ReferenceOffset(format_);
  for (std::size_t i = 0; i < count; ++i, at += stride) {
    references[reversed ? count - 1 - i : i] = ReadInt32LE(std::span(at, 4));
  }
}

void TPage::SetReference(std::int32_t n, std::int32_t value) {
  if (header_.EntryCount == 0) return;
  WriteInt32LE(value, std::span(Entry(n) + ReferenceOffset(format_), 4));
  Changed();
}

std::int32_t TPage::GetCount(std::int32_t n) const {
  if (header_.EntryCount == 0) return 0;
  // A leaf entry stands for one key, itself; an inner entry stores the number of keys below it.
  if (!IsInnerPageType(header_.Type)) return 1;
  return ReadInt32LE(std::span(Entry(n) + SubtreeCountOffset(format_), 4));
}

void TPage::SetCount(std::int32_t n, std::int32_t value) {
  if (header_.EntryCount == 0 || !KeepsCounts()) return;
  // The old count is read before it is overwritten: a cached total of 500 becomes 502 when an
  // entry goes from 40 to 42.
  if (total_keys_) *total_keys_ += std::int64_t{value} - GetCount(n);
  WriteInt32LE(value, std::span(Entry(n) + SubtreeCountOffset(format_), 4));
  Changed();
}

std::int32_t TPage::TotalKeys() const { return KeysBefore(header_.EntryCount + 1); }

// Counts the keys under the entries before n, reading from the nearer end. With 10 entries, n = 6
// sums entries 1 to 5, while n = 8 takes the total less entries 8 to 10, which is three reads once
// the total is cached. TotalKeys passes the number after the last entry and so gets the total
// itself.
std::int32_t TPage::KeysBefore(std::int32_t n) const {
  if (!IsInnerPageType(header_.Type)) return n - 1;
  const std::int32_t count = header_.EntryCount;
  std::int64_t keys = 0;
  if (n <= 1 || count == 0) {
    keys = 0;
  } else if (n <= count / 2 + 1) {
    keys = SumCounts(1, n);
  } else {
    // Nearer the end: the total (kept once summed) less the counts from n on.
    if (!total_keys_) total_keys_ = SumCounts(1, count + 1);
    keys = *total_keys_ - (n <= count ? SumCounts(n, count + 1) : 0);
  }
  // The sum runs in 64 bits and is held to the 32-bit range, so counts too large together give the
  // limit instead of wrapping.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(keys, INT32_MIN, INT32_MAX));
}

std::int64_t TPage::SumCounts(std::int32_t first, std::int32_t end) const {
  // Expanded entries lie a fixed stride apart: each count is read at the next slot's place.
  std::int64_t keys = 0;
  const std::uint8_t* count = Entry(first) + SubtreeCountOffset(format_);
  for (std::int32_t i = first; i < end; ++i, count += entry_bytes_) {
    keys += ReadInt32LE(std::span(count, 4));
  }
  return keys;
}

// The new entry goes after entry position, which may be 0. With 10 entries and a free slot in
// front, position 3 moves the 3 before it; at position 5 the sides are equal and the entries
// behind move.
bool TPage::InsertMovesFront(std::int32_t position) const {
  return front_ >= entry_bytes_ && position < header_.EntryCount - position;
}

// With 10 entries, removing entry 3 moves the 2 before it instead of the 7 after it. The second
// condition limits the front room to one page size, however many removals follow one another.
bool TPage::RemoveMovesFront(std::int32_t position) const {
  const std::int32_t slot = entry_bytes_;
  return position - 1 < header_.EntryCount - position && front_ + slot <= format_.PageSize;
}

// Must be asked before InsertEntry: it applies the same test to the same count and front room, and
// so foretells which way the entries will move.
TPage::TDataRange TPage::InsertChanges(std::int32_t position) const {
  if (!InsertMovesFront(position)) return {EntryOffset(position + 1), TDataRange::kToEnd};
  // The entries before move one slot toward the front, the new one takes the last slot they
  // leave, and the compression upkeep reaches the entry after it.
  return {EntryOffset(0), EntryOffset(position + 2)};
}

// Saved: the compressed size in bits 0-15, and the leading and trailing counts of the entry
// that will follow the new one in bits 16-23 and 24-31.
std::optional<std::uint64_t> TPage::InsertUndoState(std::int32_t position) const {
  // No value for an insert through the front, because TakeBackEntry closes the gap from behind
  // only. Otherwise a size of 300 with next counts 4 and 2 packs to 0x0204012C.
  if (InsertMovesFront(position)) return std::nullopt;
  std::uint64_t saved = header_.CompressedSize;
  if (position < header_.EntryCount && IsCompressed()) {
    const std::uint8_t* next = Entry(position + 1);
    saved |= std::uint64_t{next[LeadingCountOffset(format_)]} << 16 |
             std::uint64_t{next[TrailingCountOffset(format_)]} << 24;
  }
  return saved;
}

// Undoes an insert that moved the entries behind it; entry is the new one's number, and saved
// comes from InsertUndoState before the insert. Its count leaves the total before the bytes move.
// After the move its slot holds the following entry, whose old counts are put back there.
void TPage::TakeBackEntry(std::int32_t entry, std::uint64_t saved) {
  const std::int32_t slot = entry_bytes_;
  const std::int32_t count = header_.EntryCount;
  if (total_keys_) *total_keys_ -= GetCount(entry);
  std::uint8_t* at = Entry(entry);
  std::memmove(at, at + slot, static_cast<std::size_t>(count - entry) * slot);
  Resize(static_cast<std::uint16_t>(count - 1));
  if (entry < count && IsCompressed()) {
    at[LeadingCountOffset(format_)] = static_cast<std::uint8_t>(saved >> 16);
    at[TrailingCountOffset(format_)] = static_cast<std::uint8_t>(saved >> 24);
  }
  header_.CompressedSize = static_cast<std::uint16_t>(saved);
}

TPage::TDataRange TPage::RemoveChanges(std::int32_t position) const {
  if (!RemoveMovesFront(position)) return {EntryOffset(position), TDataRange::kToEnd};
  // The entries before move one slot back over it; the compression upkeep reaches the entry
  // after it, which stays where it is.
  return {EntryOffset(2), EntryOffset(position + 2)};
}

// Moving entry 1 to place 9 of 10 this way shifts one entry instead of eight: its slot simply
// joins the front room.
bool TPage::MoveGoesThroughFront(std::int32_t from, std::int32_t to) const {
  return from == 1 && header_.EntryCount - to < to - 1 &&
         front_ + entry_bytes_ <= format_.PageSize;
}

// Offsets are those before the move. Through the front, the new entry lands in the old slot of
// entry to + 1; otherwise only the slots from the lower to the higher number change, both
// included.
TPage::TDataRange TPage::MoveChanges(std::int32_t from, std::int32_t to) const {
  if (MoveGoesThroughFront(from, to)) return {EntryOffset(to + 1), TDataRange::kToEnd};
  return {EntryOffset(std::min(from, to)), EntryOffset(std::max(from, to) + 1)};
}

// Takes in position the entry to insert after and returns the new entry's number. Reference and
// counts are left zero for the caller to fill.
void TPage::InsertEntry(const std::uint8_t* key, std::int32_t& position) {
  const std::int32_t slot = entry_bytes_;
  const std::int32_t old_count = header_.EntryCount;
  std::uint8_t* at = nullptr;
  if (InsertMovesFront(position)) {
    std::uint8_t* first = Entry(1);
    std::memmove(first - slot, first, static_cast<std::size_t>(position) * slot);
    // front_ drops by a slot as the count rises by one, so the data size stays the same and
    // Entry(position + 1) is now the gap.
    front_ -= slot;
    Resize(static_cast<std::uint16_t>(old_count + 1));
    at = Entry(position + 1);
  } else {
    Resize(static_cast<std::uint16_t>(old_count + 1));
    at = Entry(position + 1);
    std::memmove(at + slot, at, static_cast<std::size_t>(old_count - position) * slot);
  }
  PutEntryKey(at, key);
  Changed();  // the total of the counts stands: the new entry's count is zero
  ++position;
}

void TPage::AppendEntry(const std::uint8_t* key, std::int32_t reference) {
  const std::int32_t n = header_.EntryCount + 1;
  // SetEntryCount for a leaf: it has no total of counts to drop, and the front room stays.
  Resize(static_cast<std::uint16_t>(n));
  std::uint8_t* entry = Entry(n);
  PutEntryKey(entry, key);
  WriteInt32LE(reference, std::span(entry + ReferenceOffset(format_), 4));
  UpdateCompression(n, true, false);
}

void TPage::InsertLeafEntry(const std::uint8_t* key, std::int32_t reference,
                            std::int32_t& position) {
  InsertEntry(key, position);
  WriteInt32LE(reference, std::span(Entry(position) + ReferenceOffset(format_), 4));
  // Comes last because it compares the new key with its neighbours, which must already be in their
  // final slots.
  UpdateCompression(position, true, false);
}

// The compressed size is not touched here, so on a compressed leaf the upkeep for the removal has
// to run first, while the entry can still be read. Afterwards position names the entry that
// followed, the last one if none did, or 0 on a page now empty.
void TPage::DeleteEntry(std::int32_t& position) {
  const std::int32_t slot = entry_bytes_;
  const std::int32_t count = header_.EntryCount;
  if (total_keys_) *total_keys_ -= GetCount(position);
  if (count == 1) {
    SetEntryCount(0);
    position = 0;
    return;
  }
  if (RemoveMovesFront(position)) {
    // The first entry leaves without moving any: a walk's removals take it one after another.
    if (position > 1) {
      std::uint8_t* first = Entry(1);
      std::memmove(first + slot, first, static_cast<std::size_t>(position - 1) * slot);
    }
    front_ += slot;
  } else {
    std::uint8_t* at = Entry(position);
    std::memmove(at, at + slot, static_cast<std::size_t>(count - position) * slot);
  }
  // The data never grows here (the front room takes the slot, or the entries end a slot
  // sooner): no allocation to check, as Resize would.
  header_.EntryCount = static_cast<std::uint16_t>(count - 1);
  DataSize = front_ + (count - 1) * slot;
  Changed();
  position = std::min(position, count - 1);
}

// The count stays the same, and to is the entry's number after the move; equal numbers just
// rewrite the entry. No leading or trailing counts are computed, so the page must be an
// uncompressed one.
void TPage::MoveEntry(std::int32_t from, std::int32_t to, const std::uint8_t* key,
                      std::int32_t reference) {
  const std::int32_t slot = entry_bytes_;
  if (MoveGoesThroughFront(from, to)) {
    // Entry 1's slot becomes room, the others keep their places and numbers one lower: the
    // new entry's place is where entry to + 1 was, and from there on the entries move back.
    const std::int32_t count = header_.EntryCount;
    front_ += slot;
    // The count is unchanged but front_ has grown, so the data must end one slot later. With 10
    // entries and to = 9, old entry 10 is now number 9 and moves to slot 10, which frees slot 9.
    Resize(static_cast<std::uint16_t>(count));
    std::memmove(Entry(to + 1), Entry(to), static_cast<std::size_t>(count - to) * slot);
  } else if (to > from) {
    std::memmove(Entry(from), Entry(from + 1), static_cast<std::size_t>(to - from) * slot);
  } else if (to < from) {
    std::memmove(Entry(to + 1), Entry(to), static_cast<std::size_t>(from - to) * slot);
  }
  std::uint8_t* at = Entry(to);
  PutEntryKey(at, key);
  WriteInt32LE(reference, std::span(at + ReferenceOffset(format_), 4));
  header_.CompressedSize = 0;  // as the compression upkeep leaves a plain page
  Changed();
}

// Reckoned from key and reference, plus 4 bytes where counts are kept, not from the expanded
// width. For 4000 usable bytes and a 12-byte key that is 4000 / 16 = 250 entries, or 4000 / 20 =
// 200 with counts.
std::int32_t TPage::Capacity() const {
  const std::int32_t usable = format_.PageSize - kPageHeaderBytes;
  return usable / (format_.KeyLength + (KeepsCounts() ? 8 : 4));
}

// An exact fit is not overfull: at a capacity of 250, entry 251 is the first too many. The edits
// here do not check this themselves.
bool TPage::IsOverfull() const {
  if (IsCompressed()) return header_.CompressedSize > format_.PageSize - kPageHeaderBytes;
  return header_.EntryCount > Capacity();
}

std::int32_t TPage::StoredSize(std::int32_t n) const {
  const std::uint8_t* entry = Entry(n);
  return StoredEntryBytes(format_, header_.Type, entry[LeadingCountOffset(format_)],
                          entry[TrailingCountOffset(format_)]);
}

void TPage::ComputeCounts(std::int32_t n, const std::uint8_t* previous_key) {
  std::uint8_t* entry = Entry(n);
  const TEntryCounts counts = ComputeEntryCounts(format_, previous_key, entry);
  entry[LeadingCountOffset(format_)] = static_cast<std::uint8_t>(counts.Leading);
  entry[TrailingCountOffset(format_)] = static_cast<std::uint8_t>(counts.Trailing);
}

void TPage::AddToCompressedSize(std::int32_t delta) {
  // Without the clamp, 65530 + 10 would wrap to 4 and an overfull page would look nearly empty.
  // Once clamped, the size is exact again only after a full recount.
  header_.CompressedSize =
      static_cast<std::uint16_t>(std::clamp(header_.CompressedSize + delta, 0, 0xFFFF));
}

// For an insert, entry n is already in place; for a removal it is still there. The next entry
// changes too under leading compression, as its key is stored relative to the one before. If the
// new entry takes 12 bytes and the next shrinks from 9 to 7, the size grows by 12 - 9 + 7 = 10.
void TPage::UpdateCompressedLeaf(std::int32_t n, bool inserted, bool no_size_change) {
  const bool leading = format_.Compression == kLeadingCompression ||
                       format_.Compression == kFullCompression;
  std::int32_t delta = 0;
  const bool has_next = n + 1 <= header_.EntryCount;
  if (inserted) {
    ComputeCounts(n, n > 1 ? Entry(n - 1) : nullptr);
    delta += StoredSize(n);
    if (leading && has_next) {
      // The old stored size is subtracted before the counts it is worked out from are overwritten.
      delta -= StoredSize(n + 1);
      ComputeCounts(n + 1, Entry(n));
      delta += StoredSize(n + 1);
    }
  } else {
    delta -= StoredSize(n);
    if (leading && has_next) {
      delta -= StoredSize(n + 1);
      // Compares the next key with entry n - 1, skipping the one about to leave.
      ComputeCounts(n + 1, n > 1 ? Entry(n - 1) : nullptr);
      delta += StoredSize(n + 1);
    }
  }
  // With no_size_change the entry counts are still brought up to date, but the size in the header
  // is left alone.
  if (!no_size_change) AddToCompressedSize(delta);
  Changed();
}

void TPage::ComputeCompressedSize() { RecountCompressedSize(header_.EntryCount); }

// Computes counts anew for the first recounted entries and trusts the stored ones after them, yet
// sums the size over all. The entry after the last one copied in must be included, since its
// predecessor changed: 3 entries put in front need recounted = 4. An uncompressed page gets size
// 0.
void TPage::RecountCompressedSize(std::int32_t recounted) {
  total_keys_.reset();  // entries were copied in
  std::int32_t total = 0;
  if (IsCompressed()) {
    for (std::int32_t n = 1; n <= header_.EntryCount; ++n) {
      if (n <= recounted) ComputeCounts(n, n > 1 ? Entry(n - 1) : nullptr);
      total += StoredSize(n);
    }
  }
  header_.CompressedSize = static_cast<std::uint16_t>(std::min(total, 0xFFFF));
  Changed();
}

}  // namespace dbe
