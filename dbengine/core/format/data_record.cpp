/*
 * Keeps a cached record's object and bytes in one piece of memory and moves the bytes to and from
 * a slot image. Make takes the piece from the file's arena or the heap, and a flag set in the
 * constructor tells the deleting operator where to return it. Loads copy the image in and then
 * decrypt it in place, while a save encrypts the copy at the destination, so the cached bytes stay
 * plain. The prefix accessors pass through CheckPrefix before they touch the data at fixed
 * offsets.
 */
#include "dbengine/core/format/data_record.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "dbengine/core/files/buffer_arena.h"
#include "dbengine/core/files/table_file_owner.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

// The data address is the first byte past the object, so the memory under this must hold
// sizeof(TRecord) + size bytes, as Make allocates.
TRecord::TRecord(TDataFile& owner, std::int32_t size, bool in_arena) noexcept
    : TBuffer(owner, reinterpret_cast<std::uint8_t*>(this) + sizeof(TRecord), size) {
  in_arena_piece_ = in_arena;
}

std::unique_ptr<TRecord> TRecord::Make(TDataFile& owner) {
  const std::int32_t size = std::max(owner.GetBufferDataSize(), 0);
  const std::size_t bytes = sizeof(TRecord) + static_cast<std::size_t>(size);
  TBufferArena& arena = owner.BufferBytes();
  // No piece for a record without bytes: the first piece fixes the size the arena cuts.
  std::uint8_t* piece = size > 0 ? arena.TakeUnzeroed(bytes) : nullptr;
  // A null piece, from an empty record or from the arena, falls back to a heap block of the same
  // length.
  const TPlace place{piece != nullptr ? piece : ::operator new(bytes),
                     piece != nullptr ? &arena : nullptr};
  return std::unique_ptr<TRecord>(new (place) TRecord(owner, size, piece != nullptr));
}

void TRecord::operator delete(void* at, TPlace place) noexcept {
  if (place.Arena != nullptr) {
    place.Arena->Give(static_cast<std::uint8_t*>(at));
  } else {
    ::operator delete(at);
  }
}

void TRecord::operator delete(TRecord* record, std::destroying_delete_t) noexcept {
  // Owner and the flag are members, so both are read before the destructor ends the object's life.
  TBufferArena& arena = record->Owner.BufferBytes();
  const bool in_arena = record->in_arena_piece_;
  void* const at = record;
  record->~TRecord();
  operator delete(at, TPlace{at, in_arena ? &arena : nullptr});
}

TDataFile& TRecord::File() const { return static_cast<TDataFile&>(Owner); }

void TRecord::CheckPrefix() const {
  // Raising here is what keeps the accessors inside the buffer; they do no range check of their
  // own.
  if (DataSize < kRecordPrefixSize || Allocated() < kRecordPrefixSize) File().RaiseCorrupt();
}

void TRecord::LoadFrom(const std::uint8_t* source) {
  // A skipped load uses up Keep: it holds off one load, and the next one replaces the bytes unless
  // the record is pinned or modified.
  if (PinCount > 0 || Modified || Keep) {
    Keep = false;
    return;
  }
  // The file's record size may differ from this buffer's room; with 120 and 100, 100 bytes are
  // loaded.
  const std::int32_t size = std::min(File().GetBufferDataSize(), Allocated());
  CopyInSlotImage(DataForLoad(size), size, source);
  Modified = false;
}

void TRecord::ClearAndLoad(std::uint8_t init_arg, const std::uint8_t* source) {
  // Modified and Keep are not tested here, unlike in LoadFrom.
  if (PinCount > 0) return Clear(init_arg);  // the load skips a pinned buffer
  const std::int32_t size = std::min(File().GetBufferDataSize(), Allocated());
  CopyInSlotImage(ClearForLoad(size), size, source);
}

void TRecord::CopyInSlotImage(std::uint8_t* data, std::int32_t size, const std::uint8_t* source) {
  if (size <= 0) return;
  std::memcpy(data, source, static_cast<std::size_t>(size));
  if (File().IsEncrypted()) File().Table.Decrypt(std::span(data, static_cast<std::size_t>(size)));
}

void TRecord::SaveTo(std::uint8_t* destination) {
  const std::int32_t whole = File().GetBufferDataSize();
  // With a 120-byte slot and room for 100, 100 bytes are copied and the last 20 zeroed below.
  const std::int32_t size = std::max(std::min(whole, Allocated()), 0);
  if (size > 0) {
    std::memcpy(destination, Data(), static_cast<std::size_t>(size));
    if (File().IsEncrypted()) {
      File().Table.Encrypt(std::span(destination, static_cast<std::size_t>(size)));
    }
  }
  // The whole slot: the file stages its writes without zeroing them first.
  if (whole > size) std::memset(destination + size, 0, static_cast<std::size_t>(whole - size));
  Queued = false;
  Modified = false;
}

void TRecord::TakeImage(std::span<const std::uint8_t> image) {
  // An image longer than the buffer is cut to its room.
  const auto size = static_cast<std::int32_t>(
      std::min<std::size_t>(image.size(), static_cast<std::size_t>(std::max(Allocated(), 0))));
  std::uint8_t* data = DataForLoad(size);
  if (size > 0) std::memcpy(data, image.data(), static_cast<std::size_t>(size));
  Modified = true;
}

std::uint8_t TRecord::GetRecordStatus() const {
  CheckPrefix();
  return Data()[kStatusAt];
}

void TRecord::SetStatus(std::uint8_t status) {
  CheckPrefix();
  Data()[kStatusAt] = status;
  Modified = true;
}

std::int32_t TRecord::PrefixValue() const {
  CheckPrefix();
  return ReadInt32LE(std::span(Data() + kPrefixValueAt, 4));
}

void TRecord::SetPrefixValue(std::int32_t value) {
  // The range check happens inside the stamp, so a raise leaves Modified unchanged.
  StampPrefixValue(value);
  Modified = true;
}

void TRecord::StampPrefixValue(std::int32_t value) {
  CheckPrefix();
  WriteInt32LE(value, std::span(Data() + kPrefixValueAt, 4));
}

std::int32_t TRecord::GetRecordID() const {
  CheckPrefix();
  return ReadInt32LE(std::span(Data() + kRecordIDAt, 4));
}

// Modified is left as it was, unlike in SetStatus.
void TRecord::SetRecordID(std::int32_t id) {
  CheckPrefix();
  WriteInt32LE(id, std::span(Data() + kRecordIDAt, 4));
}

TMD5Digest TRecord::RecordHash() const {
  CheckPrefix();
  TMD5Digest hash{};
  std::memcpy(hash.data(), Data() + kRecordHashAt, hash.size());
  return hash;
}

void TRecord::SetRecordHash(const TMD5Digest& hash) {
  CheckPrefix();
  std::memcpy(Data() + kRecordHashAt, hash.data(), hash.size());
}

}  // namespace dbe
