#include "dbengine/core/files/buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "dbengine/core/files/buffered_file.h"

namespace dbe {

TBuffer::TBuffer(TBufferedFile& owner) : Owner(owner) {
  SetDataSize(owner.GetBufferDataSize());
}

TBuffer::TBuffer(TBufferedFile& owner, std::int32_t room) : Owner(owner) {
  SetDataSize(std::max(room, owner.GetBufferDataSize()));
  DataSize = owner.GetBufferDataSize();
}

TBuffer::TBuffer(TBufferedFile& owner, std::uint8_t* bytes, std::int32_t size) noexcept
    : Owner(owner), DataSize(size), data_(bytes), allocated_(size), zero_pending_(size > 0) {}

TBuffer::~TBuffer() { GiveBackPiece(); }

void TBuffer::GiveBackPiece() {
  if (from_arena_) Owner.BufferBytes().Give(data_);
  from_arena_ = false;
}

void TBuffer::BecameFree() { Owner.ReconsiderForReuse(*this); }

void TBuffer::SetDataSize(std::int32_t size) {
  if (size > Allocated()) Grow(size);
  DataSize = size;
}

void TBuffer::CopyDataFrom(const TBuffer& other, std::int32_t offset, std::int32_t end) {
  const std::int32_t size = std::clamp(other.BytesInUse(), 0, other.Allocated());
  if (size > allocated_) Grow(size);
  const bool tail_zeroed = zero_pending_;  // DataForLoad zeroes what the copy leaves
  const std::int32_t stop = std::min(size, end);
  // The bytes a part copy leaves must read as what they hold.
  std::uint8_t* data = offset > 0 || stop < size ? Data() : DataForLoad(size);
  if (stop > offset) {
    std::memcpy(data + offset, other.Data() + offset, static_cast<std::size_t>(stop - offset));
  }
  // Past a shorter part in use nothing is read: those bytes are left as they are.
  if (!tail_zeroed && size == other.Allocated() && allocated_ > size) {
    std::memset(data + size, 0, static_cast<std::size_t>(allocated_ - size));
  }
}

void TBuffer::Grow(std::int32_t size) {
  const auto bytes = static_cast<std::size_t>(size);
  const std::int32_t before = allocated_;
  if (allocated_ == 0) {
    if (std::uint8_t* piece = Owner.BufferBytes().TakeUnzeroed(bytes)) {
      data_ = piece;
      from_arena_ = true;
      allocated_ = size;
      zero_pending_ = true;
      Owner.NoteRoomGrowth(*this, allocated_ - before);
      return;
    }
  }
  // An index page grows by one entry at a time: room for half as much again spares a copy of
  // the page at each insert.
  const std::size_t room = std::max(bytes, static_cast<std::size_t>(allocated_) * 3 / 2);
  // Zeros only past the bytes copied over: a page growing by one entry at a time would clear
  // all it holds again at each step.
  auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(room);
  std::size_t copied = 0;
  // Bytes still to read as zeros need no copy: they are zeroed with the rest.
  if (allocated_ > 0 && !zero_pending_) {
    copied = static_cast<std::size_t>(allocated_);
    std::memcpy(grown.get(), data_, copied);
  }
  std::memset(grown.get() + copied, 0, room - copied);
  zero_pending_ = false;
  GiveBackPiece();
  own_ = std::move(grown);
  data_ = own_.get();
  allocated_ = static_cast<std::int32_t>(room);
  Owner.NoteRoomGrowth(*this, allocated_ - before);
}

void TBuffer::AssignState(const TBuffer& other) {
  Modified = other.Modified;
  Number = other.Number;
}

void TBuffer::RestoreBytes(std::int32_t offset, std::span<const std::uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), Data() + offset);
}

void TBuffer::TakeBackEntry(std::int32_t /*entry*/, std::uint64_t /*saved*/) {}

void TBuffer::SetData(const void* source) {
  if (DataSize > 0) std::memcpy(Data(), source, static_cast<std::size_t>(DataSize));
  Modified = true;
}

void TBuffer::GetData(void* destination) const {
  if (DataSize > 0) std::memcpy(destination, Data(), static_cast<std::size_t>(DataSize));
}

void TBuffer::ZeroPending() const {
  zero_pending_ = false;
  if (allocated_ > 0) std::memset(data_, 0, static_cast<std::size_t>(allocated_));
}

std::uint8_t* TBuffer::DataForLoad(std::int32_t count) {
  if (zero_pending_) {
    zero_pending_ = false;
    const std::int32_t loaded = std::clamp(count, 0, allocated_);
    if (loaded < allocated_) {
      std::memset(data_ + loaded, 0, static_cast<std::size_t>(allocated_ - loaded));
    }
  }
  return data_;
}

void TBuffer::Clear(std::uint8_t /*init_arg*/) {
  zero_pending_ = allocated_ > 0;
  Queued = false;
  Keep = false;
  Modified = false;
}

void TBuffer::LoadFrom(const std::uint8_t* source) {
  if (PinCount > 0 || Modified || Keep) {
    Keep = false;
    return;
  }
  const std::int32_t count = std::min(Owner.GetBufferDataSize(), Allocated());
  std::uint8_t* data = DataForLoad(count);
  if (count > 0) std::memcpy(data, source, static_cast<std::size_t>(count));
  Modified = false;
}

void TBuffer::ClearAndLoad(std::uint8_t init_arg, const std::uint8_t* source) {
  Clear(init_arg);
  LoadFrom(source);
}

void TBuffer::SaveTo(std::uint8_t* destination) {
  const std::int32_t count = std::min(Owner.GetBufferDataSize(), Allocated());
  if (count > 0) std::memcpy(destination, Data(), static_cast<std::size_t>(count));
  Queued = false;
  Modified = false;
}

bool TBuffer::SameAs(const TBuffer& other) const {
  return other.DataSize >= DataSize && SameAsData(other.Data());
}

bool TBuffer::SameAsData(const void* data) const {
  return DataSize <= 0 || std::memcmp(Data(), data, static_cast<std::size_t>(DataSize)) == 0;
}

}  // namespace dbe
