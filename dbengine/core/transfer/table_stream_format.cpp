/*
 * Writes and reads the building blocks of the stream: little-endian integers, byte runs, the
 * stream header and the record headers. The writer appends to one growing buffer. The reader walks
 * a span it does not own, and each read goes through Bytes, which checks the count before the
 * position moves. Header has to come first on both sides, because the version it carries decides
 * how RecordHeader is parsed. Field values are left to the callers, which use the same primitives.
 */
#include "dbengine/core/transfer/table_stream_format.h"

#include <algorithm>

#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace {

constexpr char kSignatureFault[] = "Invalid signature in stream data";
constexpr char kVersionFault[] = "Invalid engine version number in stream data";
constexpr char kFieldFault[] = "Invalid field definitions in stream data";
constexpr char kRecordHeaderFault[] = "Invalid record header in stream data";

// The sized types carry their own width; every other type needs its fixed width at least.
bool SizeFitsType(const TStreamField& field) {
  return field.Size >= FixedValueSize(field.DataType);
}

}  // namespace

void TStreamWriter::UInt16(std::uint16_t value) {
  std::uint8_t bytes[2];
  WriteUInt16LE(value, bytes);
  Bytes(bytes);
}

void TStreamWriter::Int32(std::int32_t value) {
  std::uint8_t bytes[4];
  WriteInt32LE(value, bytes);
  Bytes(bytes);
}

void TStreamWriter::Int64(std::int64_t value) {
  std::uint8_t bytes[8];
  WriteInt64LE(value, bytes);
  Bytes(bytes);
}

void TStreamWriter::Bytes(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void TStreamWriter::Header(const TMD5Digest& digest, std::span<const TStreamField> fields) {
  Bytes(digest);
  Int64(kStreamVersion);
  UInt16(static_cast<std::uint16_t>(fields.size()));
  for (const TStreamField& field : fields) {
    UInt8(field.DataType);
    UInt16(field.Size);
    UInt8(field.Scale);
    // The length goes out as one byte, so a name of 300 bytes is cut to its first 255 and the
    // prefix still matches the bytes that follow.
    const std::size_t length = std::min<std::size_t>(field.Name.size(), 255);
    UInt8(static_cast<std::uint8_t>(length));
    Bytes({reinterpret_cast<const std::uint8_t*>(field.Name.data()), length});
  }
}

// The hash is written unconditionally, which agrees with the version 43000 that Header puts in
// front: 4 + 4 + 16 + 1 = 25 bytes.
void TStreamWriter::RecordHeader(const TStreamRecordHeader& header) {
  Int32(header.RecordNumber);
  Int32(header.RecordID);
  Bytes(header.RecordHash);
  UInt8(header.Status);
}

std::span<const std::uint8_t> TStreamReader::Bytes(std::size_t count, const char* fault) {
  // Comparing with the remainder avoids a sum that could overflow, and a refused read leaves the
  // position unchanged. The returned span points into the caller's buffer and lives no longer than
  // it.
  if (count > Remaining()) throw TStreamFault(fault);
  const std::span<const std::uint8_t> taken = bytes_.subspan(position_, count);
  position_ += count;
  return taken;
}

std::uint8_t TStreamReader::UInt8(const char* fault) { return Bytes(1, fault)[0]; }
std::uint16_t TStreamReader::UInt16(const char* fault) { return ReadUInt16LE(Bytes(2, fault)); }
std::int32_t TStreamReader::Int32(const char* fault) { return ReadInt32LE(Bytes(4, fault)); }
std::int64_t TStreamReader::Int64(const char* fault) { return ReadInt64LE(Bytes(8, fault)); }

TStreamReader::THeader TStreamReader::Header(std::span<const TMD5Digest> accepted_digests) {
  const std::span<const std::uint8_t> digest = Bytes(16, kSignatureFault);
  const auto matches = [&](const TMD5Digest& accepted) {
    return std::equal(digest.begin(), digest.end(), accepted.begin());
  };
  const bool known = std::any_of(accepted_digests.begin(), accepted_digests.end(), matches);
  if (!known) throw TStreamFault(kSignatureFault);
  THeader header;
  header.Version = Int64(kVersionFault);
  const std::uint16_t count = UInt16(kStreamFieldCountFault);
  // Records of no fields take no bytes: a plain stream of them would never end.
  if (count == 0 || count > kMaxStreamFields) throw TStreamFault(kStreamFieldCountFault);
  // A stream of version 40100 has one-byte sizes, one of 40200 two-byte sizes; the wrong width
  // would shift every later item.
  const bool wide_sizes = header.Version >= kStreamWideSizeVersion;
  for (std::uint16_t i = 0; i < count; ++i) {
    TStreamField field;
    field.DataType = UInt8(kFieldFault);
    field.Size = wide_sizes ? UInt16(kFieldFault) : UInt8(kFieldFault);
    field.Scale = UInt8(kFieldFault);
    const std::uint8_t length = UInt8(kFieldFault);
    const std::span<const std::uint8_t> name = Bytes(length, kFieldFault);
    field.Name.assign(name.begin(), name.end());
    // Refused here, so that a value later taken by this size is never shorter than its type's
    // fixed width.
    if (!SizeFitsType(field)) throw TStreamFault(kFieldFault);
    header.Fields.push_back(std::move(field));
  }
  return header;
}

TStreamRecordHeader TStreamReader::RecordHeader(std::int64_t version) {
  TStreamRecordHeader header;
  header.RecordNumber = Int32(kRecordHeaderFault);
  header.RecordID = Int32(kRecordHeaderFault);
  // Below version 41800 the status follows the RecordID directly, so the header takes 9 bytes and
  // the hash stays zero.
  if (version >= kStreamRecordHashVersion) {
    const std::span<const std::uint8_t> hash = Bytes(16, kRecordHeaderFault);
    std::copy(hash.begin(), hash.end(), header.RecordHash.begin());
  }
  header.Status = UInt8(kRecordHeaderFault);
  return header;
}

}  // namespace dbe
