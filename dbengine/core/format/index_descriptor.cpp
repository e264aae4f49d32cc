/*
 * Converts an index definition to and from its fixed 768-byte record and supplies the default
 * primary index. The encoder and the decoder share one table of offsets, so a change to the layout
 * is made there and reaches both. The encoder clears the record and cuts a long name, while the
 * decoder takes the stored values unjudged, leaving faults to the header check. Neither keeps
 * state between calls.
 */
#include "dbengine/core/format/index_descriptor.h"

#include <algorithm>
#include <cstring>

#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

namespace {

constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kKeySizeOffset = 61;
// The bytes between KeySize, which ends at 62, and this offset belong to no field; the encoder
// leaves them zero.
constexpr std::size_t kDescendingOffset = 126;
constexpr std::size_t kCaseInsensitiveOffset = 127;
constexpr std::size_t kUniqueOffset = 128;
constexpr std::size_t kCompressionOffset = 129;
constexpr std::size_t kFieldCountOffset = 130;
constexpr std::size_t kDescendingFieldsOffset = 131;
// Follows the 128 one-byte flags (131 + 128 = 259); its own 128 two-byte numbers end where the
// next field begins (259 + 256 = 515).
constexpr std::size_t kFieldNumbersOffset = 259;
constexpr std::size_t kNoKeyStatisticsOffset = 515;
constexpr std::size_t kRebuildMarkOffset = 516;
constexpr std::size_t kRemoveMarkOffset = 517;

}  // namespace

void EncodeIndexDescriptor(const TIndexDescriptor& descriptor,
                           std::span<std::uint8_t, kIndexDescriptorBytes> bytes) {
  // Clearing first zeroes the gaps and the rest of a short name, so equal definitions give equal
  // bytes and nothing of the buffer's former content reaches the file.
  std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
  // At 60 characters the name ends at byte 60, just before KeySize at 61; a longer one would run
  // into it.
  const std::size_t name_length =
      std::min(descriptor.Name.size(), static_cast<std::size_t>(kMaxIndexNameLength));
  bytes[kNameOffset] = static_cast<std::uint8_t>(name_length);
  std::memcpy(bytes.data() + kNameOffset + 1, descriptor.Name.data(), name_length);
  WriteUInt16LE(descriptor.KeySize, bytes.subspan(kKeySizeOffset, 2));
  bytes[kDescendingOffset] = descriptor.Descending ? 1 : 0;
  bytes[kCaseInsensitiveOffset] = descriptor.CaseInsensitive ? 1 : 0;
  bytes[kUniqueOffset] = descriptor.Unique ? 1 : 0;
  bytes[kCompressionOffset] = descriptor.Compression;
  bytes[kFieldCountOffset] = descriptor.FieldCount;
  // All 128 places are written, not just the first FieldCount, so whatever lies past the count
  // survives a round trip. The number of key field 2 goes to 259 + 4 = 263.
  for (std::size_t i = 0; i < kMaxIndexFields; ++i) {
    bytes[kDescendingFieldsOffset + i] = descriptor.DescendingFields[i] ? 1 : 0;
    WriteUInt16LE(descriptor.FieldNumbers[i], bytes.subspan(kFieldNumbersOffset + 2 * i, 2));
  }
  bytes[kNoKeyStatisticsOffset] = descriptor.NoKeyStatistics ? 1 : 0;
  bytes[kRebuildMarkOffset] = descriptor.RebuildMark ? 1 : 0;
  bytes[kRemoveMarkOffset] = descriptor.RemoveMark ? 1 : 0;
}

TIndexDescriptor DecodeIndexDescriptor(
    std::span<const std::uint8_t, kIndexDescriptorBytes> bytes) {
  TIndexDescriptor descriptor;
  const std::size_t name_length = bytes[kNameOffset];  // at most 255: stays inside the 768
  descriptor.Name.assign(reinterpret_cast<const char*>(bytes.data() + kNameOffset + 1),
                         name_length);
  descriptor.KeySize = ReadUInt16LE(bytes.subspan(kKeySizeOffset, 2));
  // Any nonzero byte reads as true, while the encoder writes 1: a stored 255 comes back as 1 after
  // decoding and encoding.
  descriptor.Descending = bytes[kDescendingOffset] != 0;
  descriptor.CaseInsensitive = bytes[kCaseInsensitiveOffset] != 0;
  descriptor.Unique = bytes[kUniqueOffset] != 0;
  descriptor.Compression = bytes[kCompressionOffset];
  descriptor.FieldCount = bytes[kFieldCountOffset];
  for (std::size_t i = 0; i < kMaxIndexFields; ++i) {
    descriptor.DescendingFields[i] = bytes[kDescendingFieldsOffset + i] != 0;
    descriptor.FieldNumbers[i] = ReadUInt16LE(bytes.subspan(kFieldNumbersOffset + 2 * i, 2));
  }
  descriptor.NoKeyStatistics = bytes[kNoKeyStatisticsOffset] != 0;
  descriptor.RebuildMark = bytes[kRebuildMarkOffset] != 0;
  descriptor.RemoveMark = bytes[kRemoveMarkOffset] != 0;
  return descriptor;
}

TIndexDescriptor DefaultPrimaryIndexDescriptor() {
  TIndexDescriptor descriptor;
  descriptor.Unique = true;
  descriptor.FieldCount = 1;
  // The other field numbers stay 0, which ends the list after the RecordID.
  descriptor.FieldNumbers[0] = kRecordIDFieldNumber;
  descriptor.KeySize = 5;  // presence byte + 4-byte RecordID
  return descriptor;
}

}  // namespace dbe
