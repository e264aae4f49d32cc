// One index definition as the index file stores it and the cursor and dataset components
// exchange it, with its 768-byte codec.
//
// Stored layout (little-endian; every byte not listed is written as zero):
//   offset  size  field
//   0       61    Name: length byte and at most 60 characters (empty for the primary index)
//   61      2     KeySize, unsigned 16-bit: bytes of one whole key
//   126     1     Descending
//   127     1     CaseInsensitive
//   128     1     Unique
//   129     1     Compression: 0 none, 1 leading, 2 trailing, 3 both
//   130     1     FieldCount
//   131     128   DescendingFields: one byte per key field
//   259     256   FieldNumbers: 128 unsigned 16-bit numbers (0 ends the list)
//   515     1     NoKeyStatistics
//   516     1     rebuild mark (run-time)
//   517     1     remove mark (run-time, set by the header repair)
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace dbe {

inline constexpr std::int32_t kIndexDescriptorBytes = 768;
inline constexpr std::int32_t kMaxIndexNameLength = 60;
inline constexpr std::int32_t kMaxIndexFields = 128;

// Key compression of the leaf pages.
inline constexpr std::uint8_t kNoCompression = 0;
inline constexpr std::uint8_t kLeadingCompression = 1;
inline constexpr std::uint8_t kTrailingCompression = 2;
inline constexpr std::uint8_t kFullCompression = 3;

// A non-unique index's keys end in the record's RecordID.
inline constexpr std::uint16_t kRecordIDKeySuffix = 4;

inline constexpr char kTextIndexName[] = "Sys Text";
inline constexpr std::uint16_t kTextIndexKeySize = 68;

struct TIndexDescriptor {
  std::string Name;
  std::uint16_t KeySize = 0;
  bool Descending = false;
  bool CaseInsensitive = false;
  bool Unique = false;
  std::uint8_t Compression = kNoCompression;
  std::uint8_t FieldCount = 0;
  std::array<bool, kMaxIndexFields> DescendingFields{};
  std::array<std::uint16_t, kMaxIndexFields> FieldNumbers{};
  bool NoKeyStatistics = false;
  bool RebuildMark = false;
  bool RemoveMark = false;

  bool operator==(const TIndexDescriptor&) const = default;
};

// Writes all 768 bytes; a name longer than 60 characters is cut.
void EncodeIndexDescriptor(const TIndexDescriptor& descriptor,
                           std::span<std::uint8_t, kIndexDescriptorBytes> bytes);

// Reads any 768 bytes. A name length byte above 60 reads on into the following bytes, as the
// stored record always did, so that the header check finds the overlong name; the other values
// are taken as stored, for the header check too.
TIndexDescriptor DecodeIndexDescriptor(std::span<const std::uint8_t, kIndexDescriptorBytes> bytes);

// The primary index a table has when none is defined: unique over the RecordID.
TIndexDescriptor DefaultPrimaryIndexDescriptor();

}  // namespace dbe
