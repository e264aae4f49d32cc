// The data header of the engine's older table formats (versions 0-5) read as a current one, for
// callers that only need a closed table's settings. The conversion of the table itself is the
// upgrade's.
//
// Older header, little-endian (the first 127 bytes of the data file):
//   offset size field                     offset size field
//   0      4    change counter            35     51   description (length byte, at most 50)
//   4      4    BLOB block size           86     1    encrypted
//   8      1    format version (0-5)      87     16   password (length byte, scrambled)
//   9      4    first free record slot    103    2    locale, primary language, unsigned
//   13     4    next record slot          105    2    locale, sub-language, unsigned
//   17     4    last auto-increment value 107    2    user major version, unsigned
//   21     2    record size, unsigned     109    2    user minor version, unsigned
//   23     2    field count, unsigned     112    4    BLOB revision counter
//   25     2    BLOB field count, uns.
//   27     8    last update, 64-bit float (stored form)
// Signed 32-bit unless marked.
#pragma once

#include <cstdint>
#include <span>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/format/data_header.h"

namespace dbe {

inline constexpr std::int32_t kOlderDataHeaderSize = 127;
// Older tables have index pages of this size.
inline constexpr std::int32_t kOlderIndexPageSize = 4096;

// The current layout of an older header: the version byte, record size, BLOB block size and
// BLOB revision counter as stored; the last auto-increment value also as the last RecordID;
// record count 0, index pages of 4096 bytes, the given signature and no password value.
// Throws std::out_of_range when fewer than kOlderDataHeaderSize bytes are given.
TDataHeader DecodeOlderDataHeader(std::span<const std::uint8_t> older,
                                  const TMD5Digest& signature);

}  // namespace dbe
