// The fixed header of every remote message frame, requests and replies alike, and the rules of
// its compression byte. Byte layout, little-endian:
//   offset  size  field
//        0    16  the engine's signature digest
//       16     4  frame length: 27 + payload length, rounded up to a multiple of 8
//       20     1  compression byte (level, or level + 10 x the session's level)
//       21     2  request code; in a reply the result, 0 or an engine error code
//       23     4  payload length (after compression)
//       27     n  payload: values, each a 4-byte length and that many bytes
//   27 + n  0..7  padding to the frame length
#pragma once

#include <cstdint>
#include <span>

#include "dbengine/core/base/md5.h"

namespace dbe {

inline constexpr std::int32_t kFrameHeaderSize = 27;
// Offset of the first byte the frame's encryption covers.
inline constexpr std::int32_t kFrameEncryptedOffset = 20;
// Frame buffers grow and shrink in steps of this size; sending and receiving go in pieces of
// at most this size.
inline constexpr std::int32_t kFrameBufferStep = 65536;
// The largest frame (and decompressed payload) either side accepts. A frame that claims more is
// refused before anything is allocated for it.
inline constexpr std::int32_t kMaxFrameLength = 256 * 1024 * 1024;
// The client's engine version as the protocol sends it (4.30).
inline constexpr std::int64_t kClientEngineVersion = 43000;

struct TFrameHeader {
  TMD5Digest Digest{};
  std::int32_t FrameLength = kFrameHeaderSize;
  std::uint8_t Compression = 0;
  std::uint16_t Code = 0;
  std::int32_t PayloadLength = 0;

  void Encode(std::span<std::uint8_t, kFrameHeaderSize> bytes) const;
  static TFrameHeader Decode(std::span<const std::uint8_t, kFrameHeaderSize> bytes);
};

// 27 + payload length rounded up to a multiple of 8.
std::int32_t FrameLengthFor(std::int32_t payload_length);

// The level a payload is compressed with: the session's level, except that servers of version
// 4.11 and later get small payloads uncompressed (up to 16 bytes) or at level 1 (up to 1024).
std::uint8_t EffectiveCompressionLevel(std::int32_t payload_length, std::uint8_t session_level,
                                       std::int64_t server_version);
// The header byte: the level when it is the session's, else level + 10 x the session's level.
std::uint8_t CompressionByte(std::uint8_t level, std::uint8_t session_level);
// The level a received compression byte names.
std::uint8_t CompressionLevelOfByte(std::uint8_t byte);

}  // namespace dbe
