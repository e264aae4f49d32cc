/*
 * Builds the byte images of a backup's header and file entries by appending field after field to
 * one growing vector, without padding or stored offsets. The order of the append calls is
 * therefore the format itself, and TBackupFileReader has to read the fields back in that same
 * order.
 */
#include "dbengine/core/maintenance/backup_file_layout.h"

#include <algorithm>
#include <array>

#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace {

// The cut keeps the length within its single byte: a text of 300 characters is stored as 255 and
// its first 255 characters, an empty one as a lone 0.
void AppendString(std::vector<std::uint8_t>& out, const std::string& text) {
  const std::size_t length = std::min(text.size(), kMaxBackupStringLength);
  out.push_back(static_cast<std::uint8_t>(length));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

void AppendInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
  std::array<std::uint8_t, 4> bytes{};
  WriteInt32LE(value, bytes);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void AppendInt64(std::vector<std::uint8_t>& out, std::int64_t value) {
  std::array<std::uint8_t, 8> bytes{};
  WriteInt64LE(value, bytes);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void AppendDouble(std::vector<std::uint8_t>& out, double value) {
  std::array<std::uint8_t, 8> bytes{};
  WriteDoubleLE(value, bytes);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<std::uint8_t> EncodeBackupHeader(const TBackupHeader& header) {
  std::vector<std::uint8_t> out(header.Signature.begin(), header.Signature.end());
  AppendInt64(out, header.EngineVersion);
  AppendDouble(out, header.DateTime);
  AppendString(out, header.Description);
  AppendInt32(out, static_cast<std::int32_t>(header.TableNames.size()));
  for (const std::string& name : header.TableNames) AppendString(out, name);
  return out;
}

std::vector<std::uint8_t> EncodeBackupFileEntry(const TBackupFileEntry& entry, bool data_file) {
  std::vector<std::uint8_t> out;
  AppendString(out, entry.FileName);
  // Nothing in the bytes tells whether the count is present, so the reader must be called with the
  // same data_file value.
  if (data_file) AppendInt32(out, entry.BlobFieldCount);
  AppendInt64(out, entry.Size);
  return out;
}

}  // namespace dbe
