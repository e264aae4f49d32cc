// Checked reads of a backup file (layout in backup_file_layout.h) through the engine's file
// layer: every count and length is compared with the bytes the file still holds before it is
// used, so a damaged or cut-short backup raises an engine error instead of reading wild or
// allocating without bound.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/files/engine_file.h"
#include "dbengine/core/maintenance/backup_file_layout.h"

namespace dbe {

class TBackupFileReader {
 public:
  // The file is open and stands where reading begins; its size is taken now.
  explicit TBackupFileReader(TEngineFile& file);

  // The header. 12036 naming the file for a digest that is neither of the two, or a table
  // count that is negative or more than the file can hold; 9217 when the file ends first.
  TBackupHeader ReadHeader(const TMD5Digest& engine_signature,
                           const TMD5Digest& default_signature);
  // One file's entry of a table section (with the BLOB field count for the data file). 12036
  // for a negative size or count, a size above max_file_size or a BLOB field count above the
  // format's; 9217 when the file ends first.
  TBackupFileEntry ReadFileEntry(bool data_file, std::int64_t max_file_size);

  std::int64_t Remaining();
  TEngineFile& File() const { return file_; }

 private:
  [[noreturn]] void RaiseInvalid() const;
  // 9217 when the file holds fewer bytes.
  void Read(std::span<std::uint8_t> out);
  std::int32_t ReadInt32();
  std::int64_t ReadInt64();
  std::string ReadString();

  TEngineFile& file_;
  std::int64_t size_;
};

}  // namespace dbe
