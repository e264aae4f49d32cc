/*
 * Decodes a backup's header and file entries from the file's current position, with every field
 * passing through Read, which checks the bytes left before it touches the file. The position is
 * kept by the file alone, so ReadHeader has to come first, and each ReadFileEntry needs the file
 * to stand at the start of an entry, past the copy before it.
 */
#include "dbengine/core/maintenance/backup_file_reader.h"

#include <array>

#include "dbengine/core/files/base_file.h"
#include "dbengine/core/format/data_header.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

TBackupFileReader::TBackupFileReader(TEngineFile& file) : file_(file), size_(file.GetSize()) {}

void TBackupFileReader::RaiseInvalid() const {
  file_.Engine().RaiseError(LEDRA_BADSIGNATURE, {.TableName = file_.GetFileName()});
}

std::int64_t TBackupFileReader::Remaining() {
  // Seeking by 0 only asks for the position, so bytes that a caller consumed through File() are
  // counted as well.
  return size_ - file_.Seek(TBaseFile::kFromCurrent, 0);
}

void TBackupFileReader::Read(std::span<std::uint8_t> out) {
  // An empty stored string arrives here as an empty span.
  if (out.empty()) return;
  if (static_cast<std::int64_t>(out.size()) > Remaining()) {
    file_.Engine().RaiseError(LEDRA_READERR, {.TableName = file_.GetFileName()});
  }
  file_.ReadBuffer(out.data(), static_cast<std::int32_t>(out.size()), false);
}

std::int32_t TBackupFileReader::ReadInt32() {
  std::array<std::uint8_t, 4> bytes{};
  Read(bytes);
  return ReadInt32LE(bytes);
}

std::int64_t TBackupFileReader::ReadInt64() {
  std::array<std::uint8_t, 8> bytes{};
  Read(bytes);
  return ReadInt64LE(bytes);
}

std::string TBackupFileReader::ReadString() {
  std::array<std::uint8_t, 1> length{};
  Read(length);
  // The length is one byte, so at most 255 characters are allocated before Read checks that they
  // exist.
  std::string text(length[0], '\0');
  Read(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
  return text;
}

TBackupHeader TBackupFileReader::ReadHeader(const TMD5Digest& engine_signature,
                                            const TMD5Digest& default_signature) {
  TBackupHeader header;
  Read(header.Signature);
  if (!SameDigest(header.Signature, engine_signature) &&
      !SameDigest(header.Signature, default_signature)) {
    RaiseInvalid();
  }
  header.EngineVersion = ReadInt64();
  std::array<std::uint8_t, 8> date_time{};
  Read(date_time);
  header.DateTime = ReadDoubleLE(date_time);
  header.Description = ReadString();
  const std::int32_t count = ReadInt32();
  // Every name takes at least its length byte.
  if (count < 0 || count > Remaining()) RaiseInvalid();
  // The check above is only an upper bound: with 10 bytes left a count of 10 passes, and
  // ReadString still raises if longer names run past the end.
  for (std::int32_t i = 0; i < count; ++i) header.TableNames.push_back(ReadString());
  return header;
}

TBackupFileEntry TBackupFileReader::ReadFileEntry(bool data_file, std::int64_t max_file_size) {
  TBackupFileEntry entry;
  entry.FileName = ReadString();
  if (data_file) {
    entry.BlobFieldCount = ReadInt32();
    if (entry.BlobFieldCount < 0 || entry.BlobFieldCount > kMaxBlobFieldCount) RaiseInvalid();
  }
  entry.Size = ReadInt64();
  // The size is that of the uncompressed file, so it may rightly exceed the bytes left and is held
  // against the caller's limit instead.
  if (entry.Size < 0 || entry.Size > max_file_size) RaiseInvalid();
  return entry;
}

}  // namespace dbe
