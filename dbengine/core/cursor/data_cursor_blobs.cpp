// The cursor's BLOB access: open BLOB buffers found by the negated handle in a record's field,
// reads and changes by offset in memory, and the write-back of changed values with the record
// that holds them (append and modify), or their emptying when it is deleted.
// A record slot keeps its chains: a record that later takes the slot writes into them.
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/format/blob_chain.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/data_record.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace {

// Behind a BLOB field's presence byte: the 32-bit reference, then the 32-bit revision tag.
constexpr std::size_t kBlobReferenceBytes = 8;
// The byte at offset 0 comes first, then the record number as a 32-bit little-endian value in
// bytes 1 to 4.
constexpr std::size_t kRecordNumberOffset = 1;

// The sign of Block tells the cases apart: above zero it is the first block of a stored chain,
// zero means no chain, below zero it names an open buffer. The smallest 32-bit value is accepted
// nowhere as a handle, because negating it overflows.
struct TBlobReference {
  std::int32_t Block = 0;  // negative: the negated handle of an open buffer
  // Belongs to the chain, not to the record: writing or emptying a chain takes a new tag, so a
  // reference read earlier no longer matches and the reader can tell that it is stale.
  std::int32_t Tag = 0;
};

// For a field at offset 20 the presence byte is byte 20, the block bytes 21 to 24 and the tag
// bytes 25 to 28. There is no length check here: subspan past the end is undefined, so callers
// compare the record's size first, mostly through BlobField.
std::span<const std::uint8_t> ReferenceBytes(const TFieldDescriptor& field,
                                             std::span<const std::uint8_t> record) {
  return record.subspan(field.Offset + 1, kBlobReferenceBytes);
}

[[gnu::always_inline]] inline TBlobReference ReadReference(const TFieldDescriptor& field,
                                                          std::span<const std::uint8_t> record) {
  const std::span<const std::uint8_t> bytes = ReferenceBytes(field, record);
  return {ReadInt32LE(bytes.first(4)), ReadInt32LE(bytes.subspan(4, 4))};
}

// The NULL flag is left as it is.
[[gnu::always_inline]] inline void WriteReference(const TFieldDescriptor& field,
                                                 std::span<std::uint8_t> record,
                                                 TBlobReference reference) {
  const std::span<std::uint8_t> bytes = record.subspan(field.Offset + 1, kBlobReferenceBytes);
  WriteInt32LE(reference.Block, bytes.first(4));
  WriteInt32LE(reference.Tag, bytes.subspan(4, 4));
}

// An open BLOB: the field has a value exactly when the BLOB is not empty.
void WriteHandle(const TBlobBuffer& buffer, std::span<std::uint8_t> record) {
  // Handle 5 is stored as -5. Just the block half is replaced; the tag bytes in the record stay as
  // they were, and the chain's real block and tag are kept in the buffer until ChainReference
  // hands them back.
  WriteInt32LE(-buffer.Handle(), record.subspan(buffer.Field.Offset + 1, 4));
  record[buffer.Field.Offset] = buffer.Size() != 0 ? 1 : 0;
}

// The buffer's chain, as the record is to refer to it once the buffer is gone.
TBlobReference ChainReference(const TBlobBuffer& buffer) {
  return {buffer.FirstBlock, buffer.RevisionTag};
}

// The slot number a record image carries. It is as good as the image it came from, so
// ReadBufferChain checks its range before using it on the data file.
std::int32_t RecordNumberOf(std::span<const std::uint8_t> record) {
  return ReadInt32LE(record.subspan(kRecordNumberOffset, 4));
}

// Offset and length of a transfer: 9998 for an offset, 10029 for a length out of range.
[[gnu::always_inline]] inline void CheckTransfer(const TDataCursor& cursor, std::int32_t offset,
                                                std::int32_t length) {
  // The offset is checked first because the next test subtracts it from the maximum, which cannot
  // overflow once the offset is not negative.
  if (offset < 0) cursor.RaiseError(LEDRA_INVALIDBLOBOFFSET);
  // Compares without adding, so that offset + length cannot overflow here or later in GetBlob and
  // PutBlob. With offset 2147483000 the room left is 647, so a length of 648 is refused.
  if (length < 0 || length > std::numeric_limits<std::int32_t>::max() - offset) {
    cursor.RaiseError(LEDRA_INVALIDBLOBLEN);
  }
}

// BlobField's refusal, kept out of its way: the header code for a cursor not open or a field
// cut off by the record, the not-a-BLOB code naming any other field.
[[gnu::cold, gnu::noinline]] void RaiseNotABlobField(const TDataCursor& cursor,
                                                     const TFieldDescriptor* field) {
  // A null field stands for the cursor that is not open. A descriptor that is a BLOB after all can
  // only have failed the length test, and so falls through to the header code.
  if (field != nullptr && field->DataType != kDataTypeBlob) {
    cursor.RaiseError(LEDRA_NOTABLOB, field->Name);
  }
  cursor.RaiseError(LEDRA_HEADERCORRUPT);
}

}  // namespace

// --- Lookups ------------------------------------------------------------------------------------

// Inlined into each BLOB call (always_inline): a read of a value asks it three times, and the
// call cost as much as the checks.
[[gnu::always_inline]] inline const TFieldDescriptor& TDataCursor::BlobField(
    std::int32_t field_number, bool table_numbering, std::size_t record_size) const {
  // Asked before the descriptor lookup, so that a closed cursor is refused before its field lists
  // are touched.
  if (!Active()) RaiseNotABlobField(*this, nullptr);
  const TFieldDescriptor& field =
      table_numbering ? GetTableFieldDesc(field_number) : GetFieldDesc(field_number);
  // A field at offset 20 needs a record of at least 29 bytes: one for presence and eight for the
  // reference. Passing this test is what allows callers to use ReadReference, WriteReference and
  // WriteHandle on the same record without checking again.
  if (field.DataType != kDataTypeBlob || field.Offset + 1 + kBlobReferenceBytes > record_size) {
    RaiseNotABlobField(*this, &field);
  }
  return field;
}

// A linear search, kept short by the limit OpenBlob puts on the list. The result stays valid while
// other buffers are added, since the list owns each buffer by pointer; it ends when this buffer is
// discarded.
TBlobBuffer* TDataCursor::FindBlobBuffer(std::int32_t handle) const {
  for (const auto& buffer : blob_buffers_) {
    if (buffer->Handle() == handle) return buffer.get();
  }
  return nullptr;
}

// For callers that need the BLOB to be open already: a stored reference or no chain (zero or
// above) raises the same error as a handle this cursor does not know.
[[gnu::always_inline]] inline TBlobBuffer& TDataCursor::ResolveBlobHandle(
    const TFieldDescriptor& field, std::span<const std::uint8_t> record) const {
  const std::int32_t value = ReadReference(field, record).Block;
  // A field value of -7 looks up handle 7. The smallest 32-bit value is left out before the
  // negation, which would overflow for it.
  TBlobBuffer* buffer = value < 0 && value != std::numeric_limits<std::int32_t>::min()
                            ? FindBlobBuffer(-value)
                            : nullptr;
  if (buffer == nullptr) RaiseError(LEDRA_INVALIDBLOBHANDLE);
  return *buffer;
}

// Counts upward and starts again at 1 after the largest value, passing over handles still in use:
// after 2147483647 comes 1, or 2 if 1 is still open. Zero is left out on the wrap because its
// negation would read as a field without a chain.
std::int32_t TDataCursor::NextBlobHandle() {
  do {
    last_blob_handle_ =
        last_blob_handle_ >= std::numeric_limits<std::int32_t>::max() ? 1 : last_blob_handle_ + 1;
  } while (FindBlobBuffer(last_blob_handle_) != nullptr);
  return last_blob_handle_;
}

// Takes the buffer out of the list and keeps at most one discarded buffer as a spare, so that
// opening values one after another can reuse its storage. The reference passed in may be dead on
// return, so callers read what they need from the buffer beforehand.
void TDataCursor::DiscardBlobBuffer(TBlobBuffer& buffer) {
  // A value of up to this many bytes leaves its storage for the next one.
  constexpr std::size_t kSpareBytes = 1 << 20;
  const auto open =
      std::ranges::find_if(blob_buffers_, [&](const auto& held) { return held.get() == &buffer; });
  if (open == blob_buffers_.end()) return;
  // Ownership moves out before the erase, which would otherwise destroy the buffer while its
  // storage may still be wanted.
  std::unique_ptr<TBlobBuffer> freed = std::move(*open);
  blob_buffers_.erase(open);
  // The parts point into the BLOB file's read areas; a spare must not carry them over to the next
  // value.
  freed->Views.clear();
  if (freed->Data.capacity() > kSpareBytes) freed->Data = {};
  if (freed->BeforeImage.capacity() > kSpareBytes) freed->BeforeImage = {};
  // Of the old spare and this buffer, the one with the larger Data capacity survives; on a tie the
  // old spare stays and this one is destroyed at the end of the function.
  if (spare_blob_buffer_ == nullptr ||
      freed->Data.capacity() > spare_blob_buffer_->Data.capacity()) {
    spare_blob_buffer_ = std::move(freed);
  }
}

// Gives a buffer with a fresh handle, from the spare if there is one. It is not yet in the list:
// OpenBlob adds it after the value has been loaded.
std::unique_ptr<TBlobBuffer> TDataCursor::NewBlobBuffer(const TFieldDescriptor& field) {
  const std::int32_t handle = NextBlobHandle();
  // The descriptor's address is remembered together with the generation of the cursor's field
  // list, and only when that list holds the descriptor. One taken from the table's own list gets
  // an empty source.
  const TBlobFieldSource source =
      fields_.Holds(field) ? TBlobFieldSource{&field, fields_.Generation()} : TBlobFieldSource{};
  if (spare_blob_buffer_ == nullptr) return std::make_unique<TBlobBuffer>(field, handle, source);
  // Moving the spare out leaves the member null, so the same buffer cannot be handed out twice.
  std::unique_ptr<TBlobBuffer> buffer = std::move(spare_blob_buffer_);
  buffer->Reuse(field, handle, source);
  return buffer;
}

// --- Open and free ------------------------------------------------------------------------------

std::int32_t TDataCursor::OpenBlob(std::int32_t field_number, std::span<std::uint8_t> record,
                                   TBlobOpenMode mode, bool table_numbering, bool auto_free,
                                   bool skip_server) {
  // The field is checked before the read lock is taken, so a refusal here has nothing to unlock.
  const TFieldDescriptor& field = BlobField(field_number, table_numbering, record.size());
  BeginRead();
  try {
    const TBlobReference reference = ReadReference(field, record);
    std::int32_t size = 0;
    // The field already names an open buffer: the opening is shared, no chain is read and the
    // record is left as it is.
    if (reference.Block < 0) {
      TBlobBuffer* open = reference.Block != std::numeric_limits<std::int32_t>::min()
                              ? FindBlobBuffer(-reference.Block)
                              : nullptr;
      if (open == nullptr) RaiseError(LEDRA_INVALIDBLOBOFFSET);
      // An explicit opening for writing takes over one that was to free itself. The count is not
      // raised, so the FreeBlob that answers this call also stands for the earlier opening, and
      // FreeAllBlobs(false) no longer drops the buffer.
      if (mode == kBlobReadWrite && open->AutoFree && !auto_free) {
        open->AutoFree = false;
      } else {
        open->AddOpen();
      }
      size = open->Size();
    } else {
      // The limit applies to new buffers only; opening a field that is already open passes even
      // when the list is full.
      if (blob_buffers_.size() >= kMaxOpenBlobs) RaiseError(LEDRA_OPENBLOBLIMIT);
      // The buffer stays local while it is filled. If the read fails it is destroyed, and the
      // record has not been given a handle that leads nowhere.
      std::unique_ptr<TBlobBuffer> buffer = NewBlobBuffer(field);
      buffer->FirstBlock = reference.Block;
      buffer->RevisionTag = reference.Tag;
      buffer->RecordNumber = RecordNumberOf(record);
      buffer->Mode = mode;
      buffer->AutoFree = auto_free;
      if (remote_ && !skip_server) {
        OpenServerBlob(*buffer, field_number, record, table_numbering);
      } else {
        // A value only read stays where the chain's reader found it until it is read out.
        LoadBlobChain(*buffer, record, mode == kBlobRead && !table_->BlobFile().Encrypted);
      }
      buffer->OpenCount = 1;
      // Fields that take part in the text index need the value as it was before any change. The
      // stored count is clamped to the array's length, so a larger count cannot run past it.
      const TIndexDescriptor& text_index =
          table_->IndexFile().GetIndexDescriptor(kTextIndexEntry);
      const auto text_fields = std::span(text_index.FieldNumbers).first(
          std::min<std::size_t>(text_index.FieldCount, text_index.FieldNumbers.size()));
      if (std::ranges::find(text_fields, field.FieldNumber) != text_fields.end()) {
        // The parts are copied into Data first, so that the before image is taken from a value the
        // buffer owns.
        MaterializeBlob(*buffer);
        buffer->SaveBeforeImage();
      }
      size = buffer->Size();
      // From here the record holds the handle, and the chain's block and tag live in the buffer
      // until FreeBlob or KeepStoredBlobs puts a reference back.
      WriteHandle(*buffer, record);
      blob_buffers_.push_back(std::move(buffer));
    }
    ReadUnlockTable();
    return size;
  } catch (...) {
    // Both ways out release the lock that BeginRead took, exactly once; the error then goes on to
    // the caller.
    ReadUnlockTable();
    throw;
  }
}

void TDataCursor::LoadBlobChain(TBlobBuffer& buffer, std::span<std::uint8_t> record, bool view) {
  // Set before the read, because a stale chain makes ReadBufferChain compare this ID with the
  // record now in the slot.
  buffer.RecordID = RecordIDOf(record);
  std::int32_t stored_block = 0;
  // True only when the chain was stale and the reference was fetched anew; the caller's record is
  // then brought up to date. In OpenBlob, WriteHandle afterwards replaces the block and the
  // presence byte, but the new tag stays.
  if (ReadBufferChain(buffer, view, stored_block)) {
    WriteReference(buffer.Field, record, {stored_block, buffer.RevisionTag});
    record[buffer.Field.Offset] = 1;
  }
}

// A stale chain (another writer rewrote the value) is read once more from the record's current
// reference, when the record in the slot is still the buffer's.
bool TDataCursor::ReadBufferChain(TBlobBuffer& buffer, bool view, std::int32_t& stored_block) {
  TBlobFile& blob_file = table_->BlobFile();
  // Announces the read before it happens, so that the read-ahead can act on it.
  NoteBlobRead(buffer.Field, buffer.RecordNumber, buffer.FirstBlock);
  // A compressed value is turned into the value in Data.
  view = view && buffer.Field.Compression == 0;
  bool changed = false;
  buffer.ViewedSize = 0;
  // At most two rounds. A first read that fails leads to the current reference from the data file;
  // a second failure is reported as a damaged BLOB file, so a chain that keeps changing cannot
  // hold the loop.
  for (int attempt = 0;; ++attempt) {
    const TChainRead outcome =
        view ? ViewBlobChain(blob_file, this, buffer.FirstBlock, buffer.RevisionTag, buffer.Views,
                             buffer.Data, buffer.Field.FieldNumber, &buffer.ViewedSize)
             : ReadBlobChain(blob_file, this, buffer.FirstBlock, buffer.RevisionTag, buffer.Data,
                             buffer.Field.FieldNumber);
    if (outcome == TChainRead::kDone) break;
    if (attempt > 0) RaiseError(LEDRA_MEMOCORRUPT);
    TDataFile& data_file = table_->DataFile();
    const std::int32_t slot = buffer.RecordNumber;
    // The number came from a record image, and the file may have no such slot.
    if (slot < 1 || slot > data_file.GetLastBufferNumber()) RaiseError(LEDRA_KEYORRECDELETED);
    const TRecordHandle stored(data_file, slot);
    const std::span<const std::uint8_t> bytes = stored.Bytes();
    // The slot may have been deleted or taken by another record since the image was read. Without
    // the ID comparison the value of a different record would be returned. The length is tested
    // before the ID and the reference are read from these bytes.
    if (stored->GetRecordStatus() == kRecordDeleted ||
        bytes.size() < buffer.Field.Offset + 1 + kBlobReferenceBytes ||
        RecordIDOf(bytes) != buffer.RecordID) {
      RaiseError(LEDRA_KEYORRECDELETED);
    }
    const TBlobReference current = ReadReference(buffer.Field, bytes);
    stored_block = current.Block;
    // A negative block stored in the file is no handle of this cursor and is treated as no chain.
    // The caller still gets the block as it was found, in stored_block.
    buffer.FirstBlock = std::max(0, current.Block);
    buffer.RevisionTag = current.Tag;
    changed = true;
  }
  // Marks which contents of the read areas the parts belong to; GetBlob and MaterializeBlob
  // compare it before they follow the parts.
  buffer.ViewGeneration = blob_file.AreaGeneration();
  buffer.Modified = false;
  if (buffer.Field.Compression != 0) buffer.Decompress(GetSession().DataEngine());
  return changed;
}

// Turns a buffer that only points into the read areas into one that owns its bytes in Data. A
// buffer that already owns them is left alone, so callers need not ask first.
void TDataCursor::MaterializeBlob(TBlobBuffer& buffer) {
  if (!buffer.Viewed()) return;
  // With the generation unchanged the parts still show this value, and joining them in Data needs
  // neither a lock nor a read.
  if (buffer.ViewGeneration == table_->BlobFile().AreaGeneration()) {
    buffer.Data.clear();
    AppendViews(buffer.Views, buffer.Data);
    buffer.Views.clear();
    return;
  }
  // The areas hold other bytes by now: the chain is read again.
  buffer.Views.clear();
  BeginRead();
  try {
    // Not passed on: the caller's record holds a handle, and a newer reference found by the read
    // is kept in the buffer, from where FreeBlob writes it back.
    std::int32_t stored_block = 0;
    ReadBufferChain(buffer, false, stored_block);
    ReadUnlockTable();
  } catch (...) {
    ReadUnlockTable();
    throw;
  }
}

// The callback lets the read-ahead look at stored records from a given slot onward, so that it can
// learn of chains other than the one about to be read.
void TDataCursor::NoteBlobRead(const TFieldDescriptor& field, std::int32_t slot,
                               std::int32_t first_block) {
  blob_read_ahead_.BeforeRead(
      table_->BlobFile(), field, slot, first_block,
      [this](std::int32_t from, std::int32_t most) { return StoredRecordsFrom(from, most); });
}

// Looks for record images already in memory, in this order: those of a running scan, the one
// cached buffer of the slot, then images in the file's read area. An encrypted file ends the
// search before the last step.
TStoredRecords TDataCursor::StoredRecordsFrom(std::int32_t slot, std::int32_t most) {
  if (scan_records_) {
    // A scan that holds nothing for this slot answers with a count of zero, and the search goes
    // on.
    if (const TStoredRecords held = scan_records_(slot, most); held.Count > 0) return held;
  }
  TDataFile& file = table_->DataFile();
  // A cached buffer gives a single record, so its distance to a next one is given as 0. The read
  // area's images below lie one whole buffer size apart.
  if (const TBuffer* cached = file.FindCached(slot)) {
    return {cached->Data(), static_cast<std::size_t>(cached->DataSize), 0, 1};
  }
  // A scan's records stay in the read area, loaded into no buffer.
  if (file.IsEncrypted()) return {};
  const TBufferedFile::THeldImages images = file.HeldImages(slot, most);
  return {images.First, static_cast<std::size_t>(file.GetBufferDataSize()),
          static_cast<std::size_t>(file.GetBufferSize()), images.Count};
}

std::vector<std::uint8_t> TDataCursor::ReadBlobValue(std::int32_t field_number,
                                                     std::span<const std::uint8_t> record) {
  std::vector<std::uint8_t> value;
  ReadBlobValueInto(field_number, record, value);
  return value;
}

// Passing no list of parts makes the shared reader copy the value into the caller's storage, whose
// capacity can serve again for the next value.
void TDataCursor::ReadBlobValueInto(std::int32_t field_number,
                                    std::span<const std::uint8_t> record,
                                    std::vector<std::uint8_t>& value) {
  ReadStoredBlobValue(field_number, record, nullptr, value);
}

// A value from an open buffer, a compressed one or one that had to be read again comes back in
// value with views empty. The parts stay usable only while BlobViewsCurrent accepts the generation
// returned here.
std::uint64_t TDataCursor::ViewBlobValue(std::int32_t field_number,
                                         std::span<const std::uint8_t> record,
                                         std::vector<std::span<const std::uint8_t>>& views,
                                         std::vector<std::uint8_t>& value) {
  ReadStoredBlobValue(field_number, record, &views, value);
  return table_->BlobFile().AreaGeneration();
}

bool TDataCursor::BlobViewsCurrent(std::uint64_t generation) const {
  // The tests run from left to right: the table is asked only while the cursor is active, and its
  // BLOB file only if it has BLOB fields.
  return Active() && table_->HasBlobFields() && table_->BlobFile().AreaGeneration() == generation;
}

void TDataCursor::ReadStoredBlobValue(std::int32_t field_number,
                                      std::span<const std::uint8_t> record,
                                      std::vector<std::span<const std::uint8_t>>* views,
                                      std::vector<std::uint8_t>& value) {
  // Done first, so that each way out leaves either the parts of this value or none, not those of
  // an earlier call.
  if (views != nullptr) views->clear();
  const TFieldDescriptor& field = BlobField(field_number, true, record.size());
  const TBlobReference reference = ReadReference(field, record);
  // An open buffer wins over the stored chain, so changes not yet written are seen. Its bytes are
  // copied, and the buffer stays open.
  if (reference.Block < 0) {
    TBlobBuffer& buffer = ResolveBlobHandle(field, record);
    MaterializeBlob(buffer);
    value.assign(buffer.Data.begin(), buffer.Data.end());
    return;
  }
  // NULL and a field without a chain both give an empty value; neither is an error.
  if (record[field.Offset] == 0 || reference.Block == 0) {
    value.clear();
    return;
  }
  // The usual case reads the chain straight into the caller's storage; a stale chain (another
  // writer rewrote the value) and a compressed value go through a buffer of their own.
  NoteBlobRead(field, scan_slot_ > 0 ? scan_slot_ : RecordNumberOf(record), reference.Block);
  if (field.Compression == 0) {
    TBlobFile& file = table_->BlobFile();
    const TChainRead outcome =
        views != nullptr
            ? ViewBlobChain(file, this, reference.Block, reference.Tag, *views, value,
                            field.FieldNumber)
            : ReadBlobChain(file, this, reference.Block, reference.Tag, value, field.FieldNumber);
    if (outcome == TChainRead::kDone) return;
    if (views != nullptr) views->clear();  // the parts of the stale chain
  }
  // A buffer outside the list, with handle 0, which NextBlobHandle does not give out on a wrap. No
  // record refers to it and it ends with this call. It carries the slot number needed to find the
  // current reference should the chain be stale.
  TBlobBuffer buffer(field, 0);
  buffer.FirstBlock = reference.Block;
  buffer.RevisionTag = reference.Tag;
  buffer.RecordNumber = RecordNumberOf(record);
  std::vector<std::uint8_t> copy(record.begin(), record.end());  // a stale read rewrites it
  LoadBlobChain(buffer, copy);
  value = std::move(buffer.Data);
}

// Gives back one opening. Only the last one ends the buffer: the server is told first, then the
// record gets its chain reference again, then the buffer is discarded. Nothing is written to the
// BLOB file here, so changes that StoreRecordBlobs has not written go with the buffer.
void TDataCursor::FreeBlob(std::int32_t field_number, std::span<std::uint8_t> record,
                           bool table_numbering, bool server_flag) {
  const TFieldDescriptor& field = BlobField(field_number, table_numbering, record.size());
  TBlobBuffer& buffer = ResolveBlobHandle(field, record);
  buffer.RemoveOpen();
  if (buffer.OpenCount > 0) {
    // Other openings remain, so the field keeps the handle, and its presence byte is set from the
    // current size.
    WriteHandle(buffer, record);
    return;
  }
  if (remote_ && buffer.ServerHandle != 0) {
    // The server frees its buffer through a record whose field names the server's handle.
    std::vector<std::uint8_t> server_record(record.begin(), record.end());
    // With local handle 3 and server handle 12 the caller's record holds -3 and this copy -12. The
    // caller's record must not carry the server's number, hence the copy.
    WriteReference(field, server_record, {-buffer.ServerHandle, buffer.RevisionTag});
    RemoteRequest(REQUEST_FREEBLOB, false,
                  [&](TRemoteCall& call) {
                    call.Write(static_cast<std::uint16_t>(field_number))
                        .WriteData(server_record)
                        .Write(table_numbering)
                        .Write(server_flag);
                  },
                  {});
  }
  // Has to come before the discard, which may destroy the buffer the reference is taken from.
  WriteReference(field, record, ChainReference(buffer));
  DiscardBlobBuffer(buffer);
}

// A copy of the record in which local handles are exchanged for the server's. Stored references
// and handles without a buffer pass unchanged, and the caller's record is not touched.
std::vector<std::uint8_t> TDataCursor::ServerRecordImage(
    std::span<const std::uint8_t> record) const {
  std::vector<std::uint8_t> image(record.begin(), record.end());
  for (const TFieldDescriptor& field : fields_.Fields()) {
    if (field.DataType != kDataTypeBlob || field.Offset + 1 + kBlobReferenceBytes > image.size()) {
      continue;
    }
    const TBlobReference reference = ReadReference(field, image);
    if (reference.Block >= 0 || reference.Block == std::numeric_limits<std::int32_t>::min()) {
      continue;
    }
    if (const TBlobBuffer* buffer = FindBlobBuffer(-reference.Block)) {
      WriteReference(field, image, {-buffer->ServerHandle, reference.Tag});
    }
  }
  return image;
}

void TDataCursor::WriteBlobUploads(TRemoteCall& call, std::span<const std::uint8_t> record) const {
  // The changed buffers are collected first because their count goes ahead of the entries in the
  // call.
  std::vector<const TBlobBuffer*> changed;
  for (const TFieldDescriptor& field : fields_.Fields()) {
    if (field.DataType != kDataTypeBlob || field.Offset + 1 + kBlobReferenceBytes > record.size()) {
      continue;
    }
    const std::int32_t value = ReadReference(field, record).Block;
    if (value >= 0 || value == std::numeric_limits<std::int32_t>::min()) continue;
    const TBlobBuffer* buffer = FindBlobBuffer(-value);
    // Sent are only values changed since they were opened or last stored, and only those the
    // server holds open as well. A trigger's view is not a change of the record.
    if (buffer != nullptr && buffer->Modified && buffer->Mode != kBlobTriggerView &&
        buffer->ServerHandle != 0) {
      changed.push_back(buffer);
    }
  }
  call.Write(static_cast<std::int32_t>(changed.size()));
  for (const TBlobBuffer* buffer : changed) {
    call.Write(buffer->ServerHandle).Write(buffer->AutoFree).Write(buffer->Size());
    // The size before it tells the reader whether data follows; an empty value sends none. Parts
    // in the read areas need no thought here: OpenBlob asks for them only in read mode, in which
    // PutBlob and TruncateBlob change nothing.
    if (buffer->Size() > 0) call.WriteData(buffer->Data);
  }
}

// Takes over the record as the server returned it after a write. The record must be at least as
// long as the returned one, since fields are checked against the returned length only.
void TDataCursor::TakeServerRecordBlobs(std::span<std::uint8_t> record,
                                        std::span<const std::uint8_t> returned) {
  // Changed in a copy, because the loop still needs the handles that were sent, and those are in
  // the caller's record.
  std::vector<std::uint8_t> taken(returned.begin(), returned.end());
  for (const TFieldDescriptor& field : fields_.Fields()) {
    if (field.DataType != kDataTypeBlob || field.Offset + 1 + kBlobReferenceBytes > taken.size()) {
      continue;
    }
    const std::int32_t sent = ReadReference(field, record).Block;
    TBlobBuffer* mine = sent < 0 && sent != std::numeric_limits<std::int32_t>::min()
                            ? FindBlobBuffer(-sent)
                            : nullptr;
    const TBlobReference reference = ReadReference(field, taken);
    // With local handle 3 and server handle 12, a returned -12 means the server kept its buffer,
    // and the field becomes -3 again. Any other value is the server's own reference and stays,
    // while the local buffer is dropped.
    if (mine != nullptr && reference.Block == -mine->ServerHandle) {
      // Still open on the server: the value is written, the buffer stays.
      mine->Modified = false;
      WriteReference(field, taken, {-mine->Handle(), reference.Tag});
    } else if (mine != nullptr) {
      DiscardBlobBuffer(*mine);
    }
  }
  std::copy(taken.begin(), taken.end(), record.begin());
}

void TDataCursor::OpenServerBlob(TBlobBuffer& buffer, std::int32_t field_number,
                                 std::span<const std::uint8_t> record, bool table_numbering) {
  RemoteRequest(
      REQUEST_OPENBLOB, false,
      [&](TRemoteCall& call) {
        // The server reads these values in this order: field number, record, mode, numbering,
        // automatic freeing.
        call.Write(static_cast<std::uint16_t>(field_number))
            .WriteData(record)
            .Write(static_cast<std::uint8_t>(buffer.Mode))
            .Write(table_numbering)
            .Write(buffer.AutoFree);
      },
      [&](TReplyReader& reply) {
        const std::vector<std::uint8_t> returned = reply.ReadBytes();
        // The reply starts with the server's copy of the record, which must match in length before
        // the field is read from it.
        if (returned.size() != record.size()) reply.Damaged();
        const std::int32_t server_value = ReadReference(buffer.Field, returned).Block;
        const auto size = reply.ReadValue<std::int32_t>();
        std::vector<std::uint8_t> data = reply.ReadBytes();
        // The field must have come back as a handle, and the size announced must be that of the
        // data. The buffer is filled only after these tests, so a damaged reply leaves it
        // unchanged.
        if (server_value >= 0 || server_value == std::numeric_limits<std::int32_t>::min() ||
            size < 0 || data.size() != static_cast<std::size_t>(size)) {
          reply.Damaged();
        }
        buffer.ServerHandle = -server_value;
        buffer.Data = std::move(data);
        buffer.Modified = false;
      });
}

// Drops the buffers without regard to their open count and without touching any record: a record
// that still names one of them must be given a reference by the caller, as KeepStoredBlobs does.
void TDataCursor::FreeAllBlobs(bool all, bool /*skip_server*/) {
  // Runs from the end, so that erasing an entry does not move those still to be visited.
  for (auto at = blob_buffers_.size(); at > 0; --at) {
    if (all || blob_buffers_[at - 1]->AutoFree) {
      blob_buffers_.erase(blob_buffers_.begin() + static_cast<std::ptrdiff_t>(at - 1));
    }
  }
}

void TDataCursor::FreeRecordBlobs(std::span<std::uint8_t> record) {
  for (const TFieldDescriptor& field : fields_.Fields()) {
    if (field.DataType != kDataTypeBlob || field.Offset + 1 + kBlobReferenceBytes > record.size()) {
      continue;
    }
    if (record[field.Offset] == 0) continue;  // NULL
    const std::int32_t value = ReadReference(field, record).Block;
    if (value >= 0 || value == std::numeric_limits<std::int32_t>::min()) continue;
    const TBlobBuffer* buffer = FindBlobBuffer(-value);
    // A value changed under an explicit opening is left open, as freeing it would lose the change.
    // A changed value that frees itself is let go.
    if (buffer == nullptr || (buffer->Modified && !buffer->AutoFree)) continue;
    FreeBlob(field.FieldNumber, record, false);
  }
}

// Trigger views can be read but not changed: PutBlob and TruncateBlob return without effect, and
// StoreRecordBlobs treats such a field as not open. They do not free themselves, so
// ReleaseBlobHandles has to close them. The server is left out and the chains are read directly.
void TDataCursor::OpenAllBlobs(std::span<std::uint8_t> record, bool table_numbering) {
  const std::vector<TFieldDescriptor>& fields =
      table_numbering ? table_->DataFile().State().Fields() : fields_.Fields();
  for (const TFieldDescriptor& field : fields) {
    if (field.DataType != kDataTypeBlob) continue;
    OpenBlob(field.FieldNumber, record, kBlobTriggerView, table_numbering, false, true);
  }
}

// Empties the values in memory only. Each field is left with the handle of a changed, empty
// buffer; the chains are rewritten when StoreRecordBlobs runs, and the buffers, being freed
// automatically, go in KeepStoredBlobs.
void TDataCursor::ClearRecordBlobs(std::span<std::uint8_t> record) {
  for (const TFieldDescriptor& field : table_->DataFile().State().Fields()) {
    if (field.DataType != kDataTypeBlob) continue;
    OpenBlob(field.FieldNumber, record, kBlobReadWrite, true, true);
    TruncateBlob(field.FieldNumber, record, 0, true);
  }
}

// Makes the destination refer to the same chains as the source. Block and tag are copied but not
// the presence byte, which the caller has to set.
void TDataCursor::CopyBlobReferences(std::span<const std::uint8_t> source,
                                     std::span<std::uint8_t> dest, bool table_numbering) {
  const std::vector<TFieldDescriptor>& fields =
      table_numbering ? table_->DataFile().State().Fields() : fields_.Fields();
  for (const TFieldDescriptor& field : fields) {
    if (field.DataType != kDataTypeBlob) continue;
    const std::size_t end = field.Offset + 1 + kBlobReferenceBytes;
    if (end > source.size() || end > dest.size()) RaiseError(LEDRA_HEADERCORRUPT);
    TBlobReference reference = ReadReference(field, source);
    // A handle means nothing outside the cursor that opened it; a stored one is damage.
    if (reference.Block < 0) reference = {};
    WriteReference(field, dest, reference);
  }
}

// Unlike FreeRecordBlobs, this looks neither at the presence byte nor at whether the value was
// changed: an unwritten change is given up. One opening is returned per field, so a buffer opened
// twice stays open.
void TDataCursor::ReleaseBlobHandles(std::span<std::uint8_t> record, bool table_numbering) {
  if (table_numbering && !table_->HasBlobFields()) return;  // every row of such a table asks
  const std::vector<TFieldDescriptor>& fields =
      table_numbering ? table_->DataFile().State().Fields() : fields_.Fields();
  for (const TFieldDescriptor& field : fields) {
    if (field.DataType != kDataTypeBlob || field.Offset + 1 + kBlobReferenceBytes > record.size()) {
      continue;
    }
    const std::int32_t value = ReadReference(field, record).Block;
    if (value >= 0 || value == std::numeric_limits<std::int32_t>::min()) continue;
    if (FindBlobBuffer(-value) == nullptr) continue;
    FreeBlob(field.FieldNumber, record, table_numbering);
  }
}

void TDataCursor::CopyBlobValues(std::span<const std::uint8_t> source,
                                 std::span<std::uint8_t> dest) {
  // Opening writes a handle into the record: the source is read through a copy.
  std::vector<std::uint8_t> reader(source.begin(), source.end());
  std::vector<std::uint8_t> value;
  for (const TFieldDescriptor& field : table_->DataFile().State().Fields()) {
    if (field.DataType != kDataTypeBlob) continue;
    // Called for its check alone, against the shorter of the two records, before the presence byte
    // below is read.
    BlobField(field.FieldNumber, true, std::min(reader.size(), dest.size()));
    if (reader[field.Offset] == 0) continue;  // NULL
    // Opened for reading and freed again before the next field, so the sources add at most one
    // open buffer at a time.
    const std::int32_t size = OpenBlob(field.FieldNumber, reader, kBlobRead, true, false);
    value.resize(static_cast<std::size_t>(size));
    GetBlob(field.FieldNumber, reader, 0, value.data(), size, true);
    FreeBlob(field.FieldNumber, reader, true);
    // The destination stays open and changed after this function. It frees itself once the record
    // has been stored.
    OpenBlob(field.FieldNumber, dest, kBlobReadWrite, true, true);
    PutBlob(field.FieldNumber, dest, 0, value.data(), size, true);
  }
}

// --- Reading and changing -----------------------------------------------------------------------

std::int32_t TDataCursor::GetBlob(std::int32_t field_number,
                                  std::span<const std::uint8_t> record, std::int32_t offset,
                                  void* destination, std::int32_t length, bool table_numbering) {
  const TFieldDescriptor& field = BlobField(field_number, table_numbering, record.size());
  TBlobBuffer& buffer = ResolveBlobHandle(field, record);
  CheckTransfer(*this, offset, length);
  // The read areas have been reused since the value was opened. This comes before the size is
  // taken, because reading again can bring a value of another length.
  if (buffer.Viewed() && buffer.ViewGeneration != table_->BlobFile().AreaGeneration()) {
    MaterializeBlob(buffer);
  }
  const std::int32_t size = buffer.Size();
  std::int32_t count = 0;
  // For a value of 100 bytes, offset 90 and length 20 give 10 bytes, and offset 120 gives none. A
  // short count is no error, so callers must use the returned count.
  if (offset + length <= size) {
    count = length;
  } else if (size > offset) {
    count = size - offset;
  }
  if (count <= 0) return std::max(0, count);
  if (!buffer.Viewed()) {
    std::memcpy(destination, buffer.Data.data() + offset, static_cast<std::size_t>(count));
    return count;
  }
  // Straight from the read areas: the value is copied once.
  auto* out = static_cast<std::uint8_t*>(destination);
  if (offset == 0 && count == size) {
    // The whole value, as most reads take it: part after part.
    for (const std::span<const std::uint8_t> part : buffer.Views) {
      std::memcpy(out, part.data(), part.size());
      out += part.size();
    }
    return count;
  }
  // With parts of 40 and 60 bytes, offset 50 and length 20: the first part is skipped and leaves
  // skip at 10, then 20 bytes are taken from position 10 of the second.
  std::int32_t skip = offset;
  std::int32_t left = count;
  for (const std::span<const std::uint8_t> part : buffer.Views) {
    const auto part_size = static_cast<std::int32_t>(part.size());
    if (skip >= part_size) {
      skip -= part_size;
      continue;
    }
    const std::int32_t take = std::min(left, part_size - skip);
    std::memcpy(out, part.data() + skip, static_cast<std::size_t>(take));
    out += take;
    left -= take;
    // Once a part has been copied from, the following ones are taken from their start.
    skip = 0;
    if (left == 0) break;
  }
  return count;
}

void TDataCursor::PutBlob(std::int32_t field_number, std::span<std::uint8_t> record,
                          std::int32_t offset, const void* source, std::int32_t length,
                          bool table_numbering) {
  const TFieldDescriptor& field = BlobField(field_number, table_numbering, record.size());
  TBlobBuffer& buffer = ResolveBlobHandle(field, record);
  // A buffer not opened for writing ignores the call without an error; TruncateBlob does the same.
  if (buffer.Mode != kBlobReadWrite) return;
  CheckTransfer(*this, offset, length);
  buffer.Modified = true;
  // Grows the value but never shortens it: 5 bytes at offset 8 of a 10-byte value give 13 bytes,
  // while 2 bytes at offset 0 leave it at 10. The growth must come before the copy, which writes
  // into Data directly.
  if (offset + length > buffer.Size()) buffer.SetSize(offset + length);
  if (length > 0) std::memcpy(buffer.Data.data() + offset, source, static_cast<std::size_t>(length));
  // Sets the presence byte anew, since the first bytes written to an empty value turn the field
  // from NULL into one with a value.
  WriteHandle(buffer, record);
}

void TDataCursor::TruncateBlob(std::int32_t field_number, std::span<std::uint8_t> record,
                               std::int32_t new_size, bool table_numbering) {
  const TFieldDescriptor& field = BlobField(field_number, table_numbering, record.size());
  TBlobBuffer& buffer = ResolveBlobHandle(field, record);
  if (buffer.Mode != kBlobReadWrite) return;
  if (new_size < 0) RaiseError(LEDRA_INVALIDBLOBLEN);
  buffer.Modified = true;
  buffer.SetSize(new_size);
  // Gives memory back after a large value was cut down, where resizing alone would keep the
  // capacity.
  buffer.Data.shrink_to_fit();
  WriteHandle(buffer, record);
}

std::int32_t TDataCursor::GetBlobSize(std::int32_t field_number,
                                      std::span<const std::uint8_t> record, bool table_numbering) {
  const TFieldDescriptor& field = BlobField(field_number, table_numbering, record.size());
  return ResolveBlobHandle(field, record).Size();
}

// --- Writing back with the record ---------------------------------------------------------------

bool TDataCursor::StoreRecordBlobs(std::span<std::uint8_t> caller_record,
                                   std::span<std::uint8_t> after, std::int32_t slot,
                                   std::span<const std::uint8_t> previous, TStoredBlobs& stored) {
  // The written image carries its record number, as every record the cursor reads does.
  WriteInt32LE(slot, after.subspan(kRecordNumberOffset, 4));
  // The record number has been written by now, which records without BLOB fields need as well.
  if (!table_->HasBlobFields()) return false;
  TDataFile& data_file = table_->DataFile();
  TBlobFile& blob_file = table_->BlobFile();
  TDataEngine& engine = GetSession().DataEngine();
  const std::vector<TFieldDescriptor>& fields = data_file.State().Fields();
  // All fields are checked against the three images before anything is bound or written, so a
  // short image cannot leave the work half done.
  for (const TFieldDescriptor& field : fields) {
    const std::size_t end = field.Offset + 1 + kBlobReferenceBytes;
    if (field.DataType == kDataTypeBlob &&
        (end > caller_record.size() || end > after.size() || end > previous.size())) {
      RaiseError(LEDRA_HEADERCORRUPT);
    }
  }
  const TRecordHandle record(data_file, slot);
  const std::span<std::uint8_t> slot_bytes(record->Data(), static_cast<std::size_t>(record->DataSize));
  std::vector<TStoredBlob>& bound = stored.Entries();
  bool written = false;
  try {
    // Two passes: first each field is bound with its buffer's present block, tag and changed flag,
    // then chains are written. Should a write fail, the guard already knows the former state of
    // all the buffers.
    const TBlobBuffer* first_written = nullptr;
    for (const TFieldDescriptor& field : fields) {
      if (field.DataType != kDataTypeBlob) continue;
      TBlobBuffer* buffer = nullptr;
      if (ReadReference(field, caller_record).Block < 0) {
        buffer = &ResolveBlobHandle(field, caller_record);
        // What a trigger looks at is not a new value, so the field is handled as if it were not
        // open and the slot's reference stands.
        if (buffer->Mode == kBlobTriggerView) buffer = nullptr;
      }
      if (buffer != nullptr && buffer->Modified) {
        // Values of two records cannot be written as one.
        if (first_written != nullptr && buffer->RecordNumber != first_written->RecordNumber) {
          RaiseError(LEDRA_MEMOCORRUPT);
        }
        first_written = buffer;
      }
      bound.push_back(buffer != nullptr ? TStoredBlob{&field, buffer, buffer->Handle(),
                                                      buffer->FirstBlock, buffer->RevisionTag,
                                                      buffer->Modified}
                                        : TStoredBlob{&field, nullptr, 0, 0, 0, false});
    }
    for (const TStoredBlob& entry : bound) {
      TBlobReference reference = ReadReference(*entry.Field, previous);
      // A negative block in the previous image is no chain that can be continued, so it counts as
      // none.
      if (reference.Block < 0) reference = {};
      TBlobBuffer* buffer = entry.Buffer;
      if (buffer != nullptr && buffer->Modified) {
        // A new value goes into the chain the slot already has.
        if (buffer->FirstBlock == 0) buffer->FirstBlock = reference.Block;
        // A new tag for each value written, so that readers holding the old reference find it
        // stale instead of taking the new bytes for the old.
        buffer->RevisionTag = data_file.State().AdvanceBlobRevision();
        // The result is stored because the chain's first block need not be the one passed in, for
        // instance when there was no chain before.
        buffer->FirstBlock = WriteBlobChain(blob_file, this, buffer->FirstBlock,
                                            buffer->RevisionTag, buffer->StoredForm(engine));
        buffer->Modified = false;
        written = true;
      }
      // The buffer's chain is used if it has one or if the slot has none. An unchanged buffer
      // without a chain in a slot whose chain starts at 57 leaves 57 in place, so the slot keeps
      // that chain for a later value.
      if (buffer != nullptr && (buffer->FirstBlock != 0 || reference.Block == 0)) {
        reference = ChainReference(*buffer);
      }
      WriteReference(*entry.Field, slot_bytes, reference);
    }
  } catch (...) {
    // The slot keeps its previous references (the buffers go back with the guard), so that a
    // retry writes the values again.
    for (const TFieldDescriptor& field : fields) {
      if (field.DataType != kDataTypeBlob) continue;
      TBlobReference reference = ReadReference(field, previous);
      if (reference.Block < 0) reference = {};
      WriteReference(field, slot_bytes, reference);
    }
    // Set on failure too, because references written for earlier fields have just been put back in
    // the slot's bytes.
    record->Modified = true;
    throw;
  }
  for (TStoredBlob& entry : bound) {
    // Taken from the slot's bytes, so the image to be written and the slot agree. The entry keeps
    // the reference as well, for KeepStoredBlobs to give to the caller's record.
    const TBlobReference reference = ReadReference(*entry.Field, slot_bytes);
    WriteReference(*entry.Field, after, reference);
    entry.StoredBlock = reference.Block;
    entry.StoredTag = reference.Tag;
  }
  record->Modified = true;
  return written;
}

void TDataCursor::KeepStoredBlobs(std::span<std::uint8_t> caller_record, std::int32_t slot,
                                  TStoredBlobs& stored) {
  // Releases the guard: from here the buffers keep the state the write gave them, so this belongs
  // after the record itself has been stored.
  stored.Keep();
  const std::vector<TStoredBlob>& bound = stored.Entries();
  if (bound.empty()) return;
  for (const TStoredBlob& entry : bound) {
    // An appended record has its slot only now, and a later stale read looks for the record by
    // this number. It has to happen before the next call, which may destroy the buffers these
    // pointers lead to.
    if (entry.Buffer != nullptr) entry.Buffer->RecordNumber = slot;
  }
  // Drops the buffers that free themselves. After this the entries' buffer pointers may be dead,
  // which is why the loop below searches by handle.
  FreeAllBlobs(false);
  // The caller's record keeps the handles of the buffers still open, else the references.
  for (const TStoredBlob& entry : bound) {
    // Handle 0 marks a field that had no buffer bound; it gets its stored reference like one whose
    // buffer has just gone.
    if (entry.Handle != 0 && FindBlobBuffer(entry.Handle) != nullptr) continue;
    WriteReference(*entry.Field, caller_record, {entry.StoredBlock, entry.StoredTag});
  }
}

// Prepares a slot for deletion of its record: the values are emptied while the chains stay with
// the slot. The result tells whether the BLOB file was changed, not whether the record was.
bool TDataCursor::EmptyStoredBlobs(std::int32_t slot) {
  if (!table_->HasBlobFields()) return false;
  TDataFile& data_file = table_->DataFile();
  const TRecordHandle stored(data_file, slot);
  const std::span<std::uint8_t> bytes(stored->Data(), static_cast<std::size_t>(stored->DataSize));
  bool changed = false;
  for (const TFieldDescriptor& field : data_file.State().Fields()) {
    if (field.DataType != kDataTypeBlob) continue;
    if (field.Offset + 1 + kBlobReferenceBytes > bytes.size()) RaiseError(LEDRA_HEADERCORRUPT);
    TBlobReference reference = ReadReference(field, bytes);
    if (reference.Block == 0) continue;
    const std::int32_t tag = data_file.State().AdvanceBlobRevision();
    // A negative block is not passed to EmptyBlobChain at all. On success the first block stays
    // and only the tag is new: block 57 is still referred to, and the next record in this slot
    // writes its value there.
    if (reference.Block > 0 &&
        EmptyBlobChain(table_->BlobFile(), this, reference.Block, reference.Tag, tag)) {
      reference.Tag = tag;
      changed = true;
    } else {
      // A reference that leads to no chain of this record is dropped, not followed.
      reference = {};
    }
    WriteReference(field, bytes, reference);
    // Needed in both cases, since a dropped reference changes the record just as a new tag does.
    stored->Modified = true;
  }
  return changed;
}

}  // namespace dbe
