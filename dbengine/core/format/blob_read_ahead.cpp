#include "dbengine/core/format/blob_read_ahead.h"

#include <algorithm>

#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace {

// Behind a BLOB field's presence byte: the 32-bit first block, then the 32-bit revision tag.
constexpr std::size_t kChainReferenceBytes = 8;

// The first block of the field's chain in the stored record; 0 for none (no value, a deleted
// or short record, an open buffer's handle).
std::int32_t FirstBlockIn(const TFieldDescriptor& field, std::span<const std::uint8_t> record) {
  const std::size_t end = std::size_t{field.Offset} + 1 + kChainReferenceBytes;
  if (record.size() < end || record.size() <= kStatusAt) return 0;
  if (record[kStatusAt] == kRecordDeleted || record[field.Offset] == 0) return 0;
  return std::max(0, ReadInt32LE(record.subspan(std::size_t{field.Offset} + 1, 4)));
}

}  // namespace

std::int32_t& TBlobReadAhead::LastSlotOf(std::uint16_t field_number) {
  for (TLastRead& read : last_reads_) {
    if (read.FieldNumber == field_number) return read.Slot;
  }
  last_reads_.push_back({field_number, 0});
  return last_reads_.back().Slot;
}

bool TBlobReadAhead::StartsBatch(const TBlobFile& file, const TFieldDescriptor& field,
                                 std::int32_t slot, std::int32_t first_block) {
  std::int32_t& last_slot = LastSlotOf(field.FieldNumber);
  const bool follows = last_slot > 0 && slot == last_slot + 1;
  last_slot = slot;
  return follows && first_block > 0 && !file.Prefetched(first_block);
}

void TBlobReadAhead::ReadBatch(TBlobFile& file, const TFieldDescriptor& field,
                               std::int32_t slot, std::int32_t first_block,
                               const TRecordAt& record_at) {
  const std::int32_t blocks = file.FirstReadBlocks(field.FieldNumber);
  // No more values than one batch's bytes hold: the file would leave the rest out unread.
  const std::int64_t value_bytes =
      std::int64_t{std::max(1, blocks)} * std::max(1, file.GetBufferSize());
  constexpr auto kBatchBytes = static_cast<std::int64_t>(TBufferedFile::kPrefetchBytes);
  const auto values =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(kBatchBytes / value_bytes, 1, kValues));
  runs_.clear();
  runs_.push_back({first_block, blocks});
  // Deleted and empty records are passed over, within a bound.
  for (std::int32_t next = slot + 1;
       static_cast<std::int32_t>(runs_.size()) < values && next - slot <= 2 * kValues; ++next) {
    const std::span<const std::uint8_t> record = record_at(next);
    if (record.empty()) break;
    if (const std::int32_t block = FirstBlockIn(field, record); block > 0) {
      runs_.push_back({block, blocks});
    }
  }
  if (runs_.size() > 1) file.PrefetchImages(runs_);
}

}  // namespace dbe
