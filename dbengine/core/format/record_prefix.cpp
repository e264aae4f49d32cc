/*
 * Writes and reads the fixed prefix at the start of a record slot, and works out from the field
 * definitions how long a whole record is.
 */
#include "dbengine/core/format/record_prefix.h"

#include <algorithm>
#include <stdexcept>

#include "dbengine/core/base/byte_functions.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

namespace {

// Has to run before the prefix is touched, because the span accesses that follow check no bounds
// themselves. Exactly 25 bytes are enough.
void NeedPrefixBytes(std::size_t size) {
  if (size < static_cast<std::size_t>(kRecordPrefixSize)) {
    throw std::out_of_range("record shorter than its prefix");
  }
}

}  // namespace

void EncodeRecordPrefix(const TRecordPrefix& prefix, std::span<std::uint8_t> record) {
  NeedPrefixBytes(record.size());
  record[kStatusAt] = prefix.Status;
  WriteInt32LE(prefix.PrefixValue, record.subspan(kPrefixValueAt));
  WriteInt32LE(prefix.RecordID, record.subspan(kRecordIDAt));
  std::copy(prefix.RecordHash.begin(), prefix.RecordHash.end(), record.begin() + kRecordHashAt);
}

TRecordPrefix DecodeRecordPrefix(std::span<const std::uint8_t> record) {
  NeedPrefixBytes(record.size());
  TRecordPrefix prefix;
  prefix.Status = record[kStatusAt];
  prefix.PrefixValue = ReadInt32LE(record.subspan(kPrefixValueAt));
  prefix.RecordID = ReadInt32LE(record.subspan(kRecordIDAt));
  std::copy_n(record.begin() + kRecordHashAt, prefix.RecordHash.size(),
              prefix.RecordHash.begin());
  return prefix;
}

std::int32_t RecordEndOffset(std::span<const TFieldDescriptor> fields) {
  std::int32_t end = kRecordPrefixSize;
  for (const TFieldDescriptor& field : fields) {
    // Computed fields take no room in the record. Two stored fields of 4 and 21 bytes give 25 + 5
    // + 22 = 52.
    if (!field.Computed) end += field.PhysicalSize + 1;
  }
  return end;
}

std::int32_t RecordSizeOf(std::span<const TFieldDescriptor> fields) {
  // The end offset 52 from such a record becomes 56, the next multiple of 8.
  return RoundUpToMultiple(RecordEndOffset(fields), kRecordAlignment);
}

}  // namespace dbe
