/*
 * Builds whole-buffer and read-to-end helpers on a stream's own Read, Write and Seek, and
 * implements a stream over a growing byte vector. The memory stream's position may lie outside its
 * data: a read there gives 0 bytes, a write past the end grows the data, and a write below zero
 * writes nothing.
 */
#include "platform/classlib/stream.h"

#include <algorithm>
#include <cstring>

namespace classlib {

std::int64_t TStream::Size() {
  // A seek by 0 only reports the position, which is restored after the jump to the end.
  const std::int64_t position = Seek(0, soCurrent);
  const std::int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EStreamError("Stream write error");
}

std::vector<std::uint8_t> TStream::ReadRest() {
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[8192];
  for (;;) {
    // A short read does not end the loop; 0 or less does.
    const std::int64_t read = Read(chunk, sizeof chunk);
    if (read <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + read);
  }
  return bytes;
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t size = Size();
  if (count <= 0 || position_ < 0 || position_ >= size) return 0;
  const std::int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0 || position_ < 0) return 0;
  const std::int64_t end = position_ + count;
  // The gap is filled with zeros: with 4 bytes held and position 6, writing 3 grows the vector to
  // 9 and zeroes bytes 4 and 5.
  if (end > Size()) bytes_.resize(static_cast<std::size_t>(end));
  std::memcpy(bytes_.data() + position_, buffer, static_cast<std::size_t>(count));
  position_ = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning: position_ = offset; break;
    case soCurrent: position_ += offset; break;
    case soEnd: position_ = Size() + offset; break;
  }
  return position_;
}

void TMemoryStream::SetSize(std::int64_t size) {
  if (size < 0) size = 0;
  bytes_.resize(static_cast<std::size_t>(size));
  // A position beyond the new size is pulled back to it.
  position_ = std::min(position_, size);
}

}  // namespace classlib
