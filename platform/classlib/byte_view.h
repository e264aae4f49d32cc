// Reading little-endian numbers out of untrusted bytes (files from outside): every read is
// checked against the bytes there first with Has, so a bad offset is a result, not a crash.
#pragma once

#include <cstdint>
#include <span>

namespace classlib {

class ByteView {
 public:
  explicit ByteView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // True when count bytes start at offset; never overflows.
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  // Requires: Has(offset, 1 / 2 / 4 / count).
  std::uint8_t U8(std::uint64_t offset) const { return bytes_[offset]; }
  std::uint32_t U16(std::uint64_t offset) const {
    return bytes_[offset] | static_cast<std::uint32_t>(bytes_[offset + 1]) << 8;
  }
  std::uint32_t U32(std::uint64_t offset) const { return U16(offset) | U16(offset + 2) << 16; }
  std::span<const std::uint8_t> Slice(std::uint64_t offset, std::uint64_t count) const {
    return bytes_.subspan(offset, count);
  }
  std::uint64_t size() const { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace classlib
