// Reads the values of a received frame's payload in order. Every read is checked against the
// frame end and against its destination: a value that runs past either raises 15002 through
// the engine, so a damaged or hostile reply never reads or writes outside its buffers.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/files/file_engine.h"

namespace dbe {

class TReplyReader {
 public:
  // frame: the received frame (header and payload); frame_end: the end of its payload, at most
  // the frame's size. Reading starts behind the header.
  TReplyReader(TFileEngine& engine, std::span<const std::uint8_t> frame, std::int32_t frame_end);

  // Reads the 4-byte length n and copies the n bytes into the destination; returns n.
  std::int32_t ReadData(std::span<std::uint8_t> destination);
  std::string ReadString();
  std::vector<std::uint8_t> ReadBytes();
  // A number (or a boolean) whose value has exactly the number's size.
  template <typename Value>
    requires std::integral<Value> || std::floating_point<Value>
  Value ReadValue() {
    const std::span<const std::uint8_t> bytes = NextValue();
    if (bytes.size() != sizeof(Value)) Damaged();
    if constexpr (std::same_as<Value, bool>) {
      return bytes[0] != 0;
    } else {
      return LoadLittleEndian<Value>(bytes);
    }
  }
  void Skip() { NextValue(); }
  std::int32_t Position() const { return position_; }
  std::int32_t BytesLeft() const { return frame_end_ - position_; }
  // 15002: a value that does not have the size its reader expects.
  [[noreturn]] void Damaged() const;

 private:
  // The next value's bytes; the position moves past it.
  std::span<const std::uint8_t> NextValue();
  template <typename Value>
  static Value LoadLittleEndian(std::span<const std::uint8_t> bytes) {
    std::uint8_t ordered[sizeof(Value)];
    for (std::size_t i = 0; i < sizeof(Value); ++i) {
      ordered[i] = bytes[std::endian::native == std::endian::little ? i : sizeof(Value) - 1 - i];
    }
    Value value;
    std::memcpy(&value, ordered, sizeof(Value));
    return value;
  }

  TFileEngine* engine_;
  std::span<const std::uint8_t> frame_;
  std::int32_t frame_end_;
  std::int32_t position_;
};

}  // namespace dbe
