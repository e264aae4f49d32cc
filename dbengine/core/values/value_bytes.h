// Little-endian reading and writing of the fixed-width values that value buffers and records
// hold. Every call checks that the span holds the value and throws std::out_of_range otherwise.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>

namespace dbe {

namespace value_bytes_detail {

inline void Need(std::size_t have, std::size_t need) {
  if (have < need) throw std::out_of_range("value buffer too short");
}

// On a little-endian machine one load or store of the whole value after the check: records
// and index pages are read and written through these at every step.
template <typename T>
T ReadUnsignedLE(std::span<const std::uint8_t> bytes) {
  Need(bytes.size(), sizeof(T));
  T value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, bytes.data(), sizeof(T));
  } else {
    for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<T>((value << 8) | bytes[i]);
  }
  return value;
}

template <typename T>
void WriteUnsignedLE(T value, std::span<std::uint8_t> bytes) {
  Need(bytes.size(), sizeof(T));
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(bytes.data(), &value, sizeof(T));
  } else {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      bytes[i] = static_cast<std::uint8_t>(value);
      value = static_cast<T>(value >> 8);
    }
  }
}

}  // namespace value_bytes_detail

inline std::uint16_t ReadUInt16LE(std::span<const std::uint8_t> bytes) {
  return value_bytes_detail::ReadUnsignedLE<std::uint16_t>(bytes);
}
inline std::int16_t ReadInt16LE(std::span<const std::uint8_t> bytes) {
  return static_cast<std::int16_t>(ReadUInt16LE(bytes));
}
inline std::int32_t ReadInt32LE(std::span<const std::uint8_t> bytes) {
  return static_cast<std::int32_t>(value_bytes_detail::ReadUnsignedLE<std::uint32_t>(bytes));
}
inline std::int64_t ReadInt64LE(std::span<const std::uint8_t> bytes) {
  return static_cast<std::int64_t>(value_bytes_detail::ReadUnsignedLE<std::uint64_t>(bytes));
}
inline double ReadDoubleLE(std::span<const std::uint8_t> bytes) {
  return std::bit_cast<double>(value_bytes_detail::ReadUnsignedLE<std::uint64_t>(bytes));
}

inline void WriteUInt16LE(std::uint16_t value, std::span<std::uint8_t> bytes) {
  value_bytes_detail::WriteUnsignedLE(value, bytes);
}
inline void WriteInt16LE(std::int16_t value, std::span<std::uint8_t> bytes) {
  WriteUInt16LE(static_cast<std::uint16_t>(value), bytes);
}
inline void WriteInt32LE(std::int32_t value, std::span<std::uint8_t> bytes) {
  value_bytes_detail::WriteUnsignedLE(static_cast<std::uint32_t>(value), bytes);
}
inline void WriteInt64LE(std::int64_t value, std::span<std::uint8_t> bytes) {
  value_bytes_detail::WriteUnsignedLE(static_cast<std::uint64_t>(value), bytes);
}
inline void WriteDoubleLE(double value, std::span<std::uint8_t> bytes) {
  value_bytes_detail::WriteUnsignedLE(std::bit_cast<std::uint64_t>(value), bytes);
}

}  // namespace dbe
