// Explicit little-endian codecs for the dictionary files' integers.
#pragma once

#include <cstdint>
#include <string>

namespace spell {

// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more cannot run into
// an int's sign bit. Bytes 01 02 00 00 give 513.
inline std::uint32_t LoadU32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline std::uint16_t LoadU16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// Lowest byte first, the order LoadU32 reads: 513 appends 01 02 00 00.
inline void AppendU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

inline void AppendU16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

}  // namespace spell
