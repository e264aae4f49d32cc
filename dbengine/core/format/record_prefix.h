// The 25-byte prefix of every record slot of a data file, and the record size of a set of field
// definitions.
//
// Record layout, little-endian:
//   offset size field
//   0      1    status: kRecordActive, kRecordDeleted (on the free chain), kRecordQueryWritten
//   1      4    prefix value, signed: next free slot in a free slot, own slot number in a buffer
//   5      4    RecordID, signed
//   9      16   RecordHash: MD5 of the bytes from 25 to the end
//   25     ...  per stored field a NULL byte (1 = has a value) and the value; zero padding
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

inline constexpr std::int32_t kRecordPrefixSize = 25;
inline constexpr std::int32_t kRecordAlignment = 8;
// Where each prefix field starts in a record.
inline constexpr std::size_t kStatusAt = 0;
inline constexpr std::size_t kPrefixValueAt = 1;
inline constexpr std::size_t kRecordIDAt = 5;
inline constexpr std::size_t kRecordHashAt = 9;
inline constexpr std::uint8_t kRecordActive = 0;
inline constexpr std::uint8_t kRecordDeleted = 1;
inline constexpr std::uint8_t kRecordQueryWritten = 3;

struct TRecordPrefix {
  std::uint8_t Status = kRecordActive;
  std::int32_t PrefixValue = 0;
  std::int32_t RecordID = 0;
  TMD5Digest RecordHash{};

  friend bool operator==(const TRecordPrefix&, const TRecordPrefix&) = default;
};

// Throw std::out_of_range when the record is shorter than the prefix.
void EncodeRecordPrefix(const TRecordPrefix& prefix, std::span<std::uint8_t> record);
TRecordPrefix DecodeRecordPrefix(std::span<const std::uint8_t> record);

// The RecordID stored in a record's prefix. Inline: every BLOB open asks it.
inline std::int32_t RecordIDOf(std::span<const std::uint8_t> record) {
  return ReadInt32LE(record.subspan(kRecordIDAt, 4));
}

// 25 plus, for every field that is not Computed, its PhysicalSize and its NULL byte: where the
// next field's NULL byte would go.
std::int32_t RecordEndOffset(std::span<const TFieldDescriptor> fields);

// RecordEndOffset rounded up to a multiple of 8; may exceed kMaxRecordSize.
std::int32_t RecordSizeOf(std::span<const TFieldDescriptor> fields);

}  // namespace dbe
