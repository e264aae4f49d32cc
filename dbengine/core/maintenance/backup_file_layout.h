// The backup file: the copies of a list of tables' files in one file, with a header that
// describes it. Integers little-endian; a string is a length byte n (0-255) and n characters.
//
// Header:
//   size      field
//   16        signature digest of the engine that wrote it
//   8         engine version, signed 64-bit: 43000
//   8         date and time of the backup, 64-bit float, class library date-time, local time
//   1 + n     description (cut to 255 characters)
//   4         table count T, signed 32-bit
//   T x 1+n   the table names, without folder and data extension
// Then T table sections in the same order:
//   1 + n     data file name (name and extension, no folder)
//   4         BLOB field count B, signed 32-bit
//   8         data file size, signed 64-bit (uncompressed)
//   ...       the data file's copy (file_copy.h: compressed at levels 1-9, plain at 0)
//   1 + n     index file name
//   8         index file size
//   ...       the index file's copy
//   only when B > 0: the BLOB file's name, size and copy, as the index file's
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/core/base/md5.h"

namespace dbe {

inline constexpr std::int64_t kBackupEngineVersion = 43000;
inline constexpr std::size_t kMaxBackupStringLength = 255;

struct TBackupHeader {
  TMD5Digest Signature{};
  std::int64_t EngineVersion = kBackupEngineVersion;
  double DateTime = 0.0;
  std::string Description;
  std::vector<std::string> TableNames;
};

// The start of one file's entry in a table section; BlobFieldCount only for the data file.
struct TBackupFileEntry {
  std::string FileName;
  std::int32_t BlobFieldCount = 0;
  std::int64_t Size = 0;
};

// Byte images; strings are cut to 255 characters.
std::vector<std::uint8_t> EncodeBackupHeader(const TBackupHeader& header);
std::vector<std::uint8_t> EncodeBackupFileEntry(const TBackupFileEntry& entry, bool data_file);

}  // namespace dbe
