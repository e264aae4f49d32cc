// Readers of the table files of the engine's older formats (versions 0 to 5), as far as an
// upgrade to the current format needs them. Every length, count and offset is checked against
// the bytes given: damaged input throws EOldTableCorrupt with the file's corruption code,
// never reads past the bytes and never allocates by an unchecked count.
//
// Old data file (little-endian): a 127-byte header, the field definitions, then the record
// slots of the old record size, each part directly after the previous one.
//   offset size  header field                 offset size header field
//   0      4     change counter               35     51   description, length byte first
//   4      4     BLOB block size              86     1    encrypted
//   8      1     format version (0..5)        87     16   password, length byte first
//   9      4     first free record slot       103    2    locale, primary language
//   13     4     next record slot             105    2    locale, sub-language
//   17     4     last auto-increment value    107    2    user major version
//   21     2     record size                  109    2    user minor version
//   23     2     field count                  112    4    BLOB revision counter (from 4)
//   25     2     BLOB field count
//   27     8     last update
// Field definition: 768 bytes (versions 3-5) or 265 bytes (0-2); texts length byte first:
//   number 0 (2), name 2, description 33, type 84, subtype 85, size 86 (1), scale 87,
//   old record offset 90 / 88 (2), required 92 / 90, character case 93 (4-5 only),
//   minimum, maximum, default 94, 145, 196 / 92, 143, 194.
// Old index file: a header area of 4096 bytes (3-5) or 2560 (0-2): change counter 0 (4),
// index count 13 (1), definitions from 14 of 120 (3-5) or 76 (0-2) bytes: name 0 (length
// byte first), key size 31 (3-5: 2 bytes; 0-2: 1 byte, as Descending follows at 32);
// 3-5: Descending 33, CaseInsensitive 34, Unique 35, Compression 36, field count 37, 16 field
// numbers from 54; 0-2: Descending 32, CaseInsensitive 33, Unique 34, field count 35, field
// numbers from 36. 3-5: no-primary-index flag 3978; 5: text-index field count 3891, its 16
// field numbers from 3908, first text-index parameter page 3950 (4). Pages of 4096 bytes,
// page n at n x 4096; a page's next page number at 7.
// Old BLOB file: a 512-byte header (change counter 0, first free block 9, next block 13),
// blocks of the old block size after it. Versions below 5 give block positions as byte offsets.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/index_descriptor.h"

namespace dbe {

inline constexpr std::int32_t kOldDataHeaderSize = 127;
inline constexpr std::uint8_t kLastOldFormat = 5;
inline constexpr std::int32_t kOldIndexPageSize = 4096;
inline constexpr std::int32_t kOldBlobHeaderSize = 512;
inline constexpr std::int32_t kOldRecordPrefixSize = 9;  // status, prefix value, RecordID

class EOldTableCorrupt : public std::runtime_error {
 public:
  explicit EOldTableCorrupt(TErrorCode code)
      : std::runtime_error("old table file corrupt"), code_(code) {}
  TErrorCode Code() const { return code_; }

 private:
  TErrorCode code_;
};

struct TOldDataHeader {
  std::uint32_t ChangeCount = 0;
  std::int32_t BlobBlockSize = 0;
  std::uint8_t Version = 0;
  std::int32_t FirstFreeRecord = 0;
  std::int32_t NextRecord = 1;
  std::int32_t LastAutoInc = 0;
  std::uint16_t RecordSize = 0;
  std::uint16_t FieldCount = 0;
  std::uint16_t BlobFieldCount = 0;
  double LastUpdate = 0.0;
  std::string Description;
  bool Encrypted = false;
  std::uint16_t PrimaryLanguage = 0;
  std::uint16_t SubLanguage = 0;
  std::uint16_t UserMajorVersion = 0;
  std::uint16_t UserMinorVersion = 0;
  std::int32_t BlobRevision = 0;  // versions 4 and 5
};

// One old field: its definition in the current form (not yet numbered, placed or sized) and
// where its NULL byte and value lie in the old record.
struct TOldField {
  TFieldDescriptor Field;
  std::uint16_t OldOffset = 0;
  std::int32_t OldValueSize = 0;  // bytes after the NULL byte
};

// A whole old data file: header, fields and the record slots (old record size each).
struct TOldDataFile {
  TOldDataHeader Header;
  std::vector<TOldField> Fields;
  std::int64_t RecordsOffset = 0;
  std::int32_t RecordSlots = 0;
};

// The version byte of any table file's header; 8961 when the bytes are too short to hold it.
std::uint8_t ReadTableFormatVersion(std::span<const std::uint8_t> file);

// 8961 for a short header, a version above 5 or counts the file cannot hold; 8962 for a field
// that does not lie inside the old record or records cut short.
TOldDataHeader DecodeOldDataHeader(std::span<const std::uint8_t> file);
TOldDataFile DecodeOldDataFile(std::span<const std::uint8_t> file);
// The old record in the slot (1-based). Requires: the file decoded to data.
std::span<const std::uint8_t> OldRecord(const TOldDataFile& data,
                                        std::span<const std::uint8_t> file, std::int32_t slot);

// The index definitions of an old index file; 8965 when the header area is cut short or
// counts run past it.
struct TOldIndexFile {
  std::uint32_t ChangeCount = 0;
  TIndexDescriptor Primary;  // no fields when the table has no primary index
  std::vector<TIndexDescriptor> Secondary;
  TIndexDescriptor Text;  // fields only (version 5)
  std::int32_t FirstParameterPage = 0;
};
TOldIndexFile DecodeOldIndexFile(std::uint8_t version, std::span<const std::uint8_t> file);
// The text-index parameter stream of a version-5 chain, page by page (the data part of each
// page, 13 bytes in). 8965 for a page beyond the file, a loop, or a chain longer than the file.
std::vector<std::vector<std::uint8_t>> ReadOldParameterPages(std::span<const std::uint8_t> file,
                                                             std::int32_t first_page);

struct TOldBlobHeader {
  std::uint32_t ChangeCount = 0;
  std::int32_t FirstFreeBlock = 0;  // as stored: byte offsets below version 5
  std::int32_t NextBlock = 0;
};
// 8963 when the file is shorter than its header.
TOldBlobHeader DecodeOldBlobHeader(std::span<const std::uint8_t> file);

// A block position as a block number: versions below 5 store the byte offset x (x above 0
// stands for block (x - 512) / block size + 1); 0 stays 0. 8963 for an offset inside the
// header or a block size below 1.
std::int32_t OldBlockNumber(std::uint8_t version, std::int32_t position, std::int32_t block_size);

}  // namespace dbe
