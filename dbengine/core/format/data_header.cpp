/*
 * Turns the in-memory data header into its packed little-endian image and back, field by field.
 * Encoding and decoding share the same positions and the same size check, so a field that moves or
 * widens has to change on both sides. Field values are not range-checked here, so a caller has to
 * decide whether a decoded header can be believed.
 */
#include "dbengine/core/format/data_header.h"

#include <algorithm>
#include <stdexcept>

#include "dbengine/core/values/value_bytes.h"

namespace dbe {

namespace {

// Each position is the one before plus that field's width, as 25 + 4 = 29. There is no padding, so
// numbers can sit unaligned and go through the byte helpers.
constexpr std::size_t kFirstFreeRecordAt = 25;
constexpr std::size_t kNextRecordAt = 29;
constexpr std::size_t kLastRecordIDAt = 33;
constexpr std::size_t kLastAutoIncAt = 37;
constexpr std::size_t kRecordCountAt = 41;
constexpr std::size_t kRecordSizeAt = 45;
constexpr std::size_t kFieldCountAt = 47;
constexpr std::size_t kBlobFieldCountAt = 49;
constexpr std::size_t kBlobBlockSizeAt = 51;
constexpr std::size_t kBlobRevisionAt = 55;
constexpr std::size_t kIndexPageSizeAt = 59;
constexpr std::size_t kLastUpdateAt = 63;
constexpr std::size_t kTableDescriptionAt = 71;
// 71 + 1 length byte + 100 characters = 172, so a higher description limit would run into this
// byte.
constexpr std::size_t kEncryptedAt = 172;
constexpr std::size_t kPasswordCheckAt = 173;
constexpr std::size_t kLocaleIdAt = 189;
constexpr std::size_t kUserMajorAt = 193;
constexpr std::size_t kUserMinorAt = 195;
constexpr std::size_t kDataHeaderChangedAt = 197;

// Checked once up front, because a span's subspan and operator[] need not check bounds themselves;
// a larger area is accepted.
void NeedHeaderBytes(std::size_t size) {
  if (size < static_cast<std::size_t>(kTableFileHeaderSize)) {
    throw std::out_of_range("data header too short");
  }
}

}  // namespace

void EncodeDataHeader(const TDataHeader& header, std::span<std::uint8_t> out) {
  NeedHeaderBytes(out.size());
  // Has to come before the field writes: it clears the reserved tail and whatever a short
  // description leaves unused, so no old bytes of the buffer stay in the image.
  std::fill_n(out.begin(), kTableFileHeaderSize, std::uint8_t{0});
  EncodeCommonHeader(header.Common, out);
  WriteInt32LE(header.FirstFreeRecord, out.subspan(kFirstFreeRecordAt));
  WriteInt32LE(header.NextRecord, out.subspan(kNextRecordAt));
  WriteInt32LE(header.LastRecordID, out.subspan(kLastRecordIDAt));
  WriteInt32LE(header.LastAutoInc, out.subspan(kLastAutoIncAt));
  WriteInt32LE(header.RecordCount, out.subspan(kRecordCountAt));
  WriteUInt16LE(header.RecordSize, out.subspan(kRecordSizeAt));
  WriteUInt16LE(header.FieldCount, out.subspan(kFieldCountAt));
  WriteUInt16LE(header.BlobFieldCount, out.subspan(kBlobFieldCountAt));
  WriteInt32LE(header.BlobBlockSize, out.subspan(kBlobBlockSizeAt));
  WriteInt32LE(header.BlobRevision, out.subspan(kBlobRevisionAt));
  WriteInt32LE(header.IndexPageSize, out.subspan(kIndexPageSizeAt));
  WriteDoubleLE(header.LastUpdate, out.subspan(kLastUpdateAt));
  // The cut keeps the text off the Encrypted byte and the length within its single byte.
  const std::size_t length =
      std::min<std::size_t>(header.Description.size(), kMaxTableDescriptionLength);
  out[kTableDescriptionAt] = static_cast<std::uint8_t>(length);
  std::copy_n(header.Description.begin(), length, out.begin() + kTableDescriptionAt + 1);
  out[kEncryptedAt] = header.Encrypted ? 1 : 0;
  std::copy(header.PasswordCheck.begin(), header.PasswordCheck.end(),
            out.begin() + kPasswordCheckAt);
  // The cast keeps the bit pattern, so an id above 2147483647 comes back unchanged through the
  // reverse cast in decoding.
  WriteInt32LE(static_cast<std::int32_t>(header.LocaleId), out.subspan(kLocaleIdAt));
  WriteUInt16LE(header.UserMajorVersion, out.subspan(kUserMajorAt));
  WriteUInt16LE(header.UserMinorVersion, out.subspan(kUserMinorAt));
  out[kDataHeaderChangedAt] = header.HeaderChanged ? 1 : 0;
}

TDataHeader DecodeDataHeader(std::span<const std::uint8_t> in) {
  NeedHeaderBytes(in.size());
  TDataHeader header;
  header.Common = DecodeCommonHeader(in);
  header.FirstFreeRecord = ReadInt32LE(in.subspan(kFirstFreeRecordAt));
  header.NextRecord = ReadInt32LE(in.subspan(kNextRecordAt));
  header.LastRecordID = ReadInt32LE(in.subspan(kLastRecordIDAt));
  header.LastAutoInc = ReadInt32LE(in.subspan(kLastAutoIncAt));
  header.RecordCount = ReadInt32LE(in.subspan(kRecordCountAt));
  header.RecordSize = ReadUInt16LE(in.subspan(kRecordSizeAt));
  header.FieldCount = ReadUInt16LE(in.subspan(kFieldCountAt));
  header.BlobFieldCount = ReadUInt16LE(in.subspan(kBlobFieldCountAt));
  header.BlobBlockSize = ReadInt32LE(in.subspan(kBlobBlockSizeAt));
  header.BlobRevision = ReadInt32LE(in.subspan(kBlobRevisionAt));
  header.IndexPageSize = ReadInt32LE(in.subspan(kIndexPageSizeAt));
  header.LastUpdate = ReadDoubleLE(in.subspan(kLastUpdateAt));
  // A damaged length byte of 200 is read as 100, so the text ends at byte 171 and takes in none of
  // the fields after it.
  const std::size_t length =
      std::min<std::size_t>(in[kTableDescriptionAt], kMaxTableDescriptionLength);
  const auto first = in.begin() + kTableDescriptionAt + 1;
  header.Description.assign(first, first + static_cast<std::ptrdiff_t>(length));
  header.Encrypted = in[kEncryptedAt] != 0;
  std::copy_n(in.begin() + kPasswordCheckAt, header.PasswordCheck.size(),
              header.PasswordCheck.begin());
  header.LocaleId = static_cast<std::uint32_t>(ReadInt32LE(in.subspan(kLocaleIdAt)));
  header.UserMajorVersion = ReadUInt16LE(in.subspan(kUserMajorAt));
  header.UserMinorVersion = ReadUInt16LE(in.subspan(kUserMinorAt));
  // Readers ignore the stored flag: it is in-memory state that happened to be written.
  header.HeaderChanged = false;
  return header;
}

}  // namespace dbe
