/*
 * Moves numbers and raw bytes through a fixed buffer at an offset that advances only after Need
 * has found enough bytes left, so a call that throws leaves its cursor where it was.
 */
#include "capture/blob_byte_cursor.h"

#include <cstring>

#include "platform/classlib/exception.h"

namespace capture {

void BlobByteReader::Need(std::size_t count) const {
  if (count > Remaining()) throw classlib::Exception(kLoadDiscrepancyMessage);
}

std::uint8_t BlobByteReader::ReadUInt8() {
  Need(1);
  return bytes_[offset_++];
}

std::uint32_t BlobByteReader::ReadUInt32() {
  Need(4);
  std::uint32_t value = 0;
  // Goes from the highest byte down: 01 02 00 00 becomes 513.
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[offset_ + static_cast<std::size_t>(i)];
  offset_ += 4;
  return value;
}

std::string BlobByteReader::ReadBytes(std::size_t length) {
  Need(length);
  std::string bytes(reinterpret_cast<const char*>(bytes_.data() + offset_), length);
  offset_ += length;
  return bytes;
}

void BlobByteWriter::Need(std::size_t count) const {
  // Subtracting avoids the wrap that offset_ + count could have with a huge count; offset_ never
  // exceeds the size.
  if (count > bytes_.size() - offset_) throw classlib::Exception(kSaveDiscrepancyMessage);
}

void BlobByteWriter::WriteUInt8(std::uint8_t value) {
  Need(1);
  bytes_[offset_++] = value;
}

void BlobByteWriter::WriteUInt32(std::uint32_t value) {
  Need(4);
  for (int i = 0; i < 4; ++i) {
    bytes_[offset_++] = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
}

void BlobByteWriter::WriteBytes(std::string_view bytes) {
  Need(bytes.size());
  // One check and one copy: a chunk's data may be megabytes.
  if (!bytes.empty()) std::memcpy(bytes_.data() + offset_, bytes.data(), bytes.size());
  offset_ += bytes.size();
}

}  // namespace capture
