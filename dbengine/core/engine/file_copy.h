// The layout of a compressed file copy (written by TDataEngine::CopyOut and CopyToFile with a
// compression level, read by CopyIn, CopyFromFile and SkipCopy), little-endian:
//
//   offset  size  field
//   0       16    marker: the MD5 digest of the 11 bytes "LEDRA_COMP" and its terminating zero
//   16      1     compression level, 1-9
//   17      ...   chunks, each: a signed 32-bit length L (1..131072), then L bytes: the source's
//                 next 65536 bytes (fewer in the last chunk) as a zlib stream
//
// A length of 0, or the end of the data, ends the chunks. A plain copy is the source's bytes
// alone; a copy that does not begin with the marker is plain.
#pragma once

#include <array>
#include <cstdint>

#include "dbengine/core/base/md5.h"

namespace dbe {

inline constexpr std::int32_t kCopyChunkBytes = 65536;        // source bytes per chunk
inline constexpr std::int32_t kCopyReadBufferBytes = 131072;  // the largest stored chunk
inline constexpr std::int32_t kCompressedCopyHeaderBytes = 17;

// The 16 bytes that begin every compressed copy.
const TMD5Digest& CompressedCopyMarker();

// The marker and the level: the 17 bytes before a compressed copy's chunks.
std::array<std::uint8_t, kCompressedCopyHeaderBytes> CompressedCopyHeader(std::uint8_t level);

// The length that goes before a chunk's zlib stream, little-endian.
std::array<std::uint8_t, 4> CopyChunkLength(std::uint32_t length);

}  // namespace dbe
