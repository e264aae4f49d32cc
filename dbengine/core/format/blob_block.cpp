/*
 * Moves one BLOB block between its file image and the cache: loading decrypts the image, decodes
 * the header into a field of its own and copies the rest to the buffer's data; saving runs those
 * steps backwards. In between, the setters and WriteData change that split form and mark the block
 * modified, which keeps a later load from overwriting it. The file's buffer data size bounds the
 * data calls.
 */
#include "dbengine/core/format/blob_block.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <typeinfo>
#include <vector>

#include "dbengine/core/files/table_file_owner.h"
#include "dbengine/core/format/blob_file.h"

namespace dbe {

TBlock::TBlock(TBlobFile& owner) : TBuffer(owner) {}

TBlobFile& TBlock::File() const { return static_cast<TBlobFile&>(Owner); }

std::int32_t TBlock::Room() const { return File().GetBufferDataSize(); }

template <typename T>
void TBlock::SetChanged(T& field, T value) {
  if (field != value) {
    field = value;
    Modified = true;
  }
}

// Another type of buffer leaves the header as it was; just the base state is taken over.
void TBlock::AssignState(const TBuffer& other) {
  // An exact type test, as for pages: every pre-image of a block is a block.
  if (typeid(other) == typeid(TBlock)) header_ = static_cast<const TBlock&>(other).header_;
  TBuffer::AssignState(other);
}

void TBlock::Clear(std::uint8_t init_arg) {
  TBuffer::Clear(init_arg);
  header_ = TBlockHeader{};
}

void TBlock::LoadFrom(const std::uint8_t* source) {
  // A load would overwrite bytes in use or not yet saved. Keep holds off a single load: it is
  // cleared here, so the next one goes through unless the block is pinned or modified.
  if (PinCount > 0 || Modified || Keep) {
    Keep = false;
    return;
  }
  const std::int32_t room = Room();
  if (room < 0) File().RaiseCorrupt();
  // The read area is scratch: the image is decrypted where it lies, and no copy is made.
  const std::span<std::uint8_t> image(const_cast<std::uint8_t*>(source),
                                      static_cast<std::size_t>(kBlockHeaderSize + room));
  // Comes before the decode, as the header is encrypted along with the data.
  if (File().Encrypted) File().Table.Decrypt(image);
  header_ = DecodeBlockHeader(image);
  if (Allocated() < room) SetDataSize(room);
  std::uint8_t* data = DataForLoad(room);
  if (room > 0) std::memcpy(data, image.data() + kBlockHeaderSize, static_cast<std::size_t>(room));
  Modified = false;
}

void TBlock::SaveTo(std::uint8_t* destination) {
  const std::int32_t room = Room();
  // The non-virtual raise: the compiler then knows that room is not negative below.
  if (room < 0) File().RaiseError(LEDRA_MEMOCORRUPT);
  const std::span<std::uint8_t> image(destination,
                                      static_cast<std::size_t>(kBlockHeaderSize + room));
  EncodeBlockHeader(header_, image);
  const std::span<std::uint8_t> data = image.subspan(kBlockHeaderSize);
  const auto allocated = static_cast<std::size_t>(std::max(Allocated(), 0));
  // With a room of 494 and 100 bytes allocated, 100 are copied and 394 zeros follow, so nothing
  // the destination held before stays in the image.
  const std::size_t held = std::min(allocated, data.size());
  const auto copied_end = std::copy_n(Data(), held, data.begin());
  std::fill(copied_end, data.end(), std::uint8_t{0});
  if (File().Encrypted) File().Table.Encrypt(image);
  Queued = false;
  Modified = false;
}

void TBlock::SetPrevious(std::int32_t block) { SetChanged(header_.Previous, block); }
void TBlock::SetNext(std::int32_t block) { SetChanged(header_.Next, block); }
void TBlock::SetRevisionTag(std::int32_t tag) { SetChanged(header_.RevisionTag, tag); }
void TBlock::SetTotalLength(std::int32_t length) { SetChanged(header_.TotalLength, length); }

void TBlock::SetUsed(std::uint16_t used) {
  if (used > Room()) File().RaiseError(LEDRA_INVALIDBLOBLEN);
  SetChanged(header_.Used, used);
  SetDataSize(used);
}

std::int32_t TBlock::ReadData(std::int32_t offset, std::int32_t count, void* destination) const {
  const std::int32_t room = Room();
  if (count < 0 || count > room) File().RaiseError(LEDRA_INVALIDBLOBLEN);
  count = std::min<std::int32_t>(count, header_.Used);
  // A used count read from a damaged block may pass the room: the range is checked as well.
  if (offset < 0 || offset > room - count || Allocated() < room) {
    File().RaiseError(LEDRA_INVALIDBLOBLEN);
  }
  if (count > 0) std::memcpy(destination, Data() + offset, static_cast<std::size_t>(count));
  return count;
}

std::span<const std::uint8_t> TBlock::UsedData(std::int32_t count) const {
  const std::int32_t room = Room();
  if (count < 0 || count > room) File().RaiseError(LEDRA_INVALIDBLOBLEN);
  count = std::max<std::int32_t>(0, std::min<std::int32_t>(count, header_.Used));
  if (count > room || Allocated() < room) File().RaiseError(LEDRA_INVALIDBLOBLEN);
  // A view of the block's own bytes, not a copy: it holds while the block stays pinned and its
  // data is neither resized nor reloaded.
  return {Data(), static_cast<std::size_t>(count)};
}

std::int32_t TBlock::WriteData(std::int32_t offset, std::int32_t count, const void* source) {
  const std::int32_t room = Room();
  if (count < 0 || count > room || offset < 0 || offset > room - count) {
    File().RaiseError(LEDRA_INVALIDBLOBLEN);
  }
  if (Allocated() < room) SetDataSize(room);
  // The used count ends at this write even if it was higher: 10 bytes at offset 0 of a block with
  // 300 used leave 10.
  SetUsed(static_cast<std::uint16_t>(offset + count));
  if (count > 0) std::memcpy(Data() + offset, source, static_cast<std::size_t>(count));
  // SetUsed marks the block just when the count changes; new bytes of the same length would
  // otherwise go unmarked.
  Modified = true;
  return count;
}

}  // namespace dbe
