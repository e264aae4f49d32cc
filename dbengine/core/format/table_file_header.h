// The first 25 bytes that the data, index and BLOB files of a table share: the change counter
// that other sessions watch, the format byte and the engine's signature digest.
//
// Layout, little-endian, at offset 0 of every table file's 512-byte header:
//   offset  size  field
//   0       4     change counter, unsigned 32-bit
//   4       4     reserved, zero
//   8       1     format byte, kTableFileFormat
//   9       16    signature digest: MD5 of the engine's signature text
#pragma once

#include <cstdint>
#include <span>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/base/md5.h"

namespace dbe {

inline constexpr std::int32_t kTableFileHeaderSize = 512;
inline constexpr std::int32_t kCommonHeaderSize = 25;
inline constexpr std::uint8_t kTableFileFormat = 6;

struct TCommonHeader {
  std::uint32_t ChangeCount = 0;
  std::uint8_t Format = 0;
  TMD5Digest Signature{};

  friend bool operator==(const TCommonHeader&, const TCommonHeader&) = default;
};

// A fresh header's common part: counter 0, the current format and the given digest.
TCommonHeader NewCommonHeader(const TMD5Digest& signature);

// Writes the 25 bytes at the start of header; the reserved bytes become zero.
// Throws std::out_of_range when header is shorter than 25 bytes.
void EncodeCommonHeader(const TCommonHeader& common, std::span<std::uint8_t> header);
TCommonHeader DecodeCommonHeader(std::span<const std::uint8_t> header);

// The check of an opened file: LEDRA_NONE when it is of this format and carries either
// signature digest; else 12035 for an older format byte (6 or less), 12036 for a newer one or
// a foreign digest.
TErrorCode CheckCommonHeader(const TCommonHeader& common, const TMD5Digest& engine_signature,
                             const TMD5Digest& default_signature);

}  // namespace dbe
