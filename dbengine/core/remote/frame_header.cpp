/*
 * Converts the frame header between its fields and its 27 bytes, and computes the frame length and
 * compression byte that go into it. Encode and Decode must keep the same offsets; neither checks
 * the values, so a decoded length is still whatever the sender wrote.
 */
#include "dbengine/core/remote/frame_header.h"

#include <algorithm>

#include "dbengine/core/values/value_bytes.h"

namespace dbe {

void TFrameHeader::Encode(std::span<std::uint8_t, kFrameHeaderSize> bytes) const {
  std::copy(Digest.begin(), Digest.end(), bytes.begin());
  WriteInt32LE(FrameLength, bytes.subspan(16, 4));
  bytes[20] = Compression;
  WriteUInt16LE(Code, bytes.subspan(21, 2));
  WriteInt32LE(PayloadLength, bytes.subspan(23, 4));
}

TFrameHeader TFrameHeader::Decode(std::span<const std::uint8_t, kFrameHeaderSize> bytes) {
  TFrameHeader header;
  std::copy_n(bytes.begin(), header.Digest.size(), header.Digest.begin());
  header.FrameLength = ReadInt32LE(bytes.subspan(16, 4));
  header.Compression = bytes[20];
  header.Code = ReadUInt16LE(bytes.subspan(21, 2));
  header.PayloadLength = ReadInt32LE(bytes.subspan(23, 4));
  return header;
}

std::int32_t FrameLengthFor(std::int32_t payload_length) {
  // A payload of 10 gives 44 / 8 = 5, times 8: 40 bytes, 3 of them padding.
  return (kFrameHeaderSize + payload_length + 7) / 8 * 8;
}

std::uint8_t EffectiveCompressionLevel(std::int32_t payload_length, std::uint8_t session_level,
                                       std::int64_t server_version) {
  if (session_level == 0 || server_version < 41100) return session_level;
  if (payload_length <= 16) return 0;
  if (payload_length <= 1024) return 1;
  return session_level;
}

std::uint8_t CompressionByte(std::uint8_t level, std::uint8_t session_level) {
  if (level == session_level) return level;
  // Level 1 in a session of level 6 gives 61, from which CompressionLevelOfByte takes 1 back. This
  // needs levels of a single decimal digit.
  return static_cast<std::uint8_t>(level + 10 * session_level);
}

std::uint8_t CompressionLevelOfByte(std::uint8_t byte) {
  return byte < 10 ? byte : static_cast<std::uint8_t>(byte % 10);
}

}  // namespace dbe
