/*
 * Builds a request in one growing byte vector: Begin puts position_ behind the header room, and
 * each write appends a length and its bytes there. The header room is left for whoever packs the
 * frame.
 */
#include "dbengine/core/remote/request_buffer.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "dbengine/core/values/value_bytes.h"

namespace dbe {

TRequestBuffer::TRequestBuffer() : bytes_(kFrameBufferStep) {}

void TRequestBuffer::Begin() {
  position_ = kFrameHeaderSize;
  Reserve(kFrameHeaderSize);
}

void TRequestBuffer::Reserve(std::int64_t size_bytes) {
  // The limit is tested before anything grows, so a refused write leaves buffer and position
  // unchanged.
  if (size_bytes > kMaxFrameLength) throw std::length_error("remote request too large");
  if (static_cast<std::int64_t>(bytes_.size()) >= size_bytes) return;
  // Rounds up to whole steps: 65537 bytes need 2 steps, 131072 bytes. Growing may move the
  // storage, which invalidates spans taken from Payload earlier.
  const std::int64_t steps = (size_bytes + kFrameBufferStep - 1) / kFrameBufferStep;
  bytes_.resize(static_cast<std::size_t>(steps * kFrameBufferStep));
}

std::int32_t TRequestBuffer::WriteData(std::span<const std::uint8_t> bytes) {
  // The sum is made in 64 bits, so that a huge value reaches the limit check in Reserve instead of
  // wrapping.
  const std::int64_t end = std::int64_t{position_} + 4 + static_cast<std::int64_t>(bytes.size());
  // Room for the padding that packing adds.
  Reserve(end + 8);
  const auto count = static_cast<std::int32_t>(bytes.size());
  WriteInt32LE(count, std::span(bytes_).subspan(static_cast<std::size_t>(position_), 4));
  if (count > 0) std::memcpy(bytes_.data() + position_ + 4, bytes.data(), bytes.size());
  position_ = static_cast<std::int32_t>(end);
  return count;
}

std::int32_t TRequestBuffer::WriteString(std::string_view text) {
  return WriteData({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void TRequestBuffer::StoreLittleEndian(const void* value, std::size_t size, std::uint8_t* out) {
  std::memcpy(out, value, size);
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < size / 2; ++i) std::swap(out[i], out[size - 1 - i]);
  }
}

void TRequestBuffer::Shrink() {
  if (bytes_.size() > static_cast<std::size_t>(kFrameBufferStep)) {
    bytes_.resize(kFrameBufferStep);
    bytes_.shrink_to_fit();
  }
  // A position beyond the shrunken buffer would make Payload reach past its end, so that request
  // is dropped; a shorter one keeps its bytes.
  if (position_ > kFrameBufferStep) position_ = kFrameHeaderSize;
}

void TRequestBuffer::Restore(TSaved saved) {
  bytes_ = std::move(saved.Bytes);
  position_ = saved.Position;
}

}  // namespace dbe
