/*
 * Fills a current data header from the fixed byte positions of an older one. One length check
 * comes first, then little-endian readers pick out the fields. The signature comes from the
 * caller, not from the bytes, and no file is touched here.
 */
#include "dbengine/core/maintenance/older_data_header.h"

#include <algorithm>
#include <stdexcept>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace {

std::uint16_t U16At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return ReadUInt16LE(bytes.subspan(offset, 2));
}

std::int32_t I32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return ReadInt32LE(bytes.subspan(offset, 4));
}

}  // namespace

TDataHeader DecodeOlderDataHeader(std::span<const std::uint8_t> older,
                                  const TMD5Digest& signature) {
  // subspan checks no bounds, so this test must stand ahead of the reads; the furthest of them
  // ends at 112 + 4 = 116.
  if (older.size() < static_cast<std::size_t>(kOlderDataHeaderSize)) {
    throw std::out_of_range("older data header too short");
  }
  constexpr std::size_t kDescriptionMax = 50;
  TDataHeader header;
  header.Common.ChangeCount = static_cast<std::uint32_t>(I32At(older, 0));
  header.Common.Format = older[8];
  header.Common.Signature = signature;
  header.BlobBlockSize = I32At(older, 4);
  header.FirstFreeRecord = I32At(older, 9);
  header.NextRecord = I32At(older, 13);
  header.LastAutoInc = I32At(older, 17);
  header.LastRecordID = header.LastAutoInc;
  header.RecordSize = U16At(older, 21);
  header.FieldCount = U16At(older, 23);
  header.BlobFieldCount = U16At(older, 25);
  header.LastUpdate = ReadDoubleLE(older.subspan(27, 8));
  // A length byte of 200 is cut to 50, which keeps the text within offsets 36 to 85, short of the
  // encrypted flag at 86.
  const std::size_t description_length = std::min<std::size_t>(older[35], kDescriptionMax);
  header.Description.assign(reinterpret_cast<const char*>(older.data() + 36), description_length);
  header.Encrypted = older[86] != 0;
  header.LocaleId = MakeLCID(MakeLangID(U16At(older, 103), U16At(older, 105)), 0);
  header.UserMajorVersion = U16At(older, 107);
  header.UserMinorVersion = U16At(older, 109);
  header.BlobRevision = I32At(older, 112);
  // The older layout has no record count field, so this 0 does not mean an empty table.
  header.RecordCount = 0;
  header.IndexPageSize = kOlderIndexPageSize;
  return header;
}

}  // namespace dbe
