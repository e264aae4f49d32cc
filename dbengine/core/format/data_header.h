// The data file's 512-byte header: the table-wide counters, sizes and settings after the common
// part. It is never encrypted: it holds the password check value.
//
// Layout, little-endian (bytes not listed are zero):
//   offset size field                 offset size field
//   0      25   common part           63     8    LastUpdate, 64-bit float (date-time - 693594)
//   25     4    FirstFreeRecord       71     101  Description (length byte, at most 100)
//   29     4    NextRecord            172    1    Encrypted
//   33     4    LastRecordID          173    16   PasswordCheck
//   37     4    LastAutoInc           189    4    LocaleId, unsigned
//   41     4    RecordCount           193    2    UserMajorVersion, unsigned
//   45     2    RecordSize, unsigned  195    2    UserMinorVersion, unsigned
//   47     2    FieldCount, unsigned  197    1    HeaderChanged (ignored when read)
//   49     2    BlobFieldCount, uns.  198    314  reserved
//   51     4    BlobBlockSize
//   55     4    BlobRevision
//   59     4    IndexPageSize
// Signed 32-bit unless marked.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/format/table_file_header.h"

namespace dbe {

inline constexpr std::int32_t kMaxFieldCount = 1024;
inline constexpr std::int32_t kMaxBlobFieldCount = 128;
inline constexpr std::int32_t kMaxRecordSize = 65534;
inline constexpr std::int32_t kMaxTableDescriptionLength = 100;
// Days from 0001-01-01 to the class library's day 0: the stored last update is the date-time
// minus this.
inline constexpr double kLastUpdateBias = 693594.0;

struct TDataHeader {
  TCommonHeader Common;
  std::int32_t FirstFreeRecord = 0;  // head of the free-slot chain, 0 = empty
  std::int32_t NextRecord = 1;       // slots in the file + 1
  std::int32_t LastRecordID = 0;
  std::int32_t LastAutoInc = 0;
  std::int32_t RecordCount = 0;  // active records
  std::uint16_t RecordSize = 0;
  std::uint16_t FieldCount = 0;
  std::uint16_t BlobFieldCount = 0;
  std::int32_t BlobBlockSize = 0;
  std::int32_t BlobRevision = 0;
  std::int32_t IndexPageSize = 0;
  double LastUpdate = 0.0;  // stored form
  std::string Description;
  bool Encrypted = false;
  TMD5Digest PasswordCheck{};
  std::uint32_t LocaleId = 0;
  std::uint16_t UserMajorVersion = 0;
  std::uint16_t UserMinorVersion = 0;
  bool HeaderChanged = false;

  friend bool operator==(const TDataHeader&, const TDataHeader&) = default;
};

// Throws std::out_of_range when the area is shorter than kTableFileHeaderSize. Encoding zeroes
// the whole area first and cuts the description to 100 characters; decoding reads at most 100.
void EncodeDataHeader(const TDataHeader& header, std::span<std::uint8_t> out);
TDataHeader DecodeDataHeader(std::span<const std::uint8_t> in);

}  // namespace dbe
