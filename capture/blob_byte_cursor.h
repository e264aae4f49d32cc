// Bounded little-endian cursors over a clip blob's binary form. Every read and write checks the
// bytes left first: running past the end raises the blob's size-discrepancy error, so a
// damaged or cut blob never reads or writes outside its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace capture {

class BlobByteReader {
 public:
  explicit BlobByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t ReadUInt8();
  std::uint32_t ReadUInt32();
  std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
  // Exactly length bytes; the length is checked against what is left before anything is
  // allocated.
  std::string ReadBytes(std::size_t length);

  std::size_t Consumed() const { return offset_; }
  std::size_t Remaining() const { return bytes_.size() - offset_; }

 private:
  void Need(std::size_t count) const;

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

class BlobByteWriter {
 public:
  explicit BlobByteWriter(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

  void WriteUInt8(std::uint8_t value);
  void WriteUInt32(std::uint32_t value);
  void WriteInt32(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
  void WriteBytes(std::string_view bytes);

  std::size_t Written() const { return offset_; }

 private:
  void Need(std::size_t count) const;

  std::span<std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// The messages of the blob's general errors (classlib::Exception), byte for byte.
inline constexpr const char* kLoadDiscrepancyMessage =
    "In KvClipBlob::loadInternalClipboardDataFromBinaryBlob DISCREPENCY ERROR";
inline constexpr const char* kSaveDiscrepancyMessage =
    "In KvClipBlob::saveInternalClipboardDataIntoBinaryBlobMemory DISCREPENCY ERROR";

}  // namespace capture
