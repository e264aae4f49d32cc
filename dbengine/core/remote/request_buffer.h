// The request frame a remote session builds: room for the 27-byte header, then the payload's
// values, each a 4-byte length and its bytes. Numbers go as their little-endian bytes,
// booleans as one byte, strings as their characters without terminator.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dbengine/core/remote/frame_header.h"

namespace dbe {

class TRequestBuffer {
 public:
  TRequestBuffer();

  // Write position := 27, payload empty.
  void Begin();
  // Appends the 4-byte length and the bytes; returns the count. std::length_error when the
  // payload would pass the largest frame.
  std::int32_t WriteData(std::span<const std::uint8_t> bytes);
  std::int32_t WriteString(std::string_view text);
  template <typename Value>
    requires std::integral<Value> || std::floating_point<Value>
  void WriteValue(Value value) {
    std::uint8_t bytes[sizeof(Value)];
    if constexpr (std::same_as<Value, bool>) {
      bytes[0] = value ? 1 : 0;
    } else {
      StoreLittleEndian(&value, sizeof(Value), bytes);
    }
    WriteData(bytes);
  }

  std::int32_t PayloadLength() const { return position_ - kFrameHeaderSize; }
  std::span<const std::uint8_t> Payload() const {
    return {bytes_.data() + kFrameHeaderSize, static_cast<std::size_t>(PayloadLength())};
  }
  // The whole buffer: header room, payload and spare capacity.
  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  // Back to one buffer step (the session's unlock).
  void Shrink();
  // The buffer and position as they are, to be put back by Restore (a reconnect in the middle
  // of building a request).
  struct TSaved {
    std::vector<std::uint8_t> Bytes;
    std::int32_t Position;
  };
  TSaved Save() const { return {bytes_, position_}; }
  void Restore(TSaved saved);

 private:
  static void StoreLittleEndian(const void* value, std::size_t size, std::uint8_t* out);
  void Reserve(std::int64_t size_bytes);

  std::vector<std::uint8_t> bytes_;
  std::int32_t position_ = kFrameHeaderSize;
};

}  // namespace dbe
