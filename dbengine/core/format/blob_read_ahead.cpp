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

// The first block of the chain of the field at offset in the stored record; 0 for none (no
// value, a deleted or short record, an open buffer's handle).
std::int32_t FirstBlockIn(std::size_t offset, std::span<const std::uint8_t> record) {
  const std::size_t end = offset + 1 + kChainReferenceBytes;
  if (record.size() < end || record.size() <= kStatusAt) return 0;
  if (record[kStatusAt] == kRecordDeleted || record[offset] == 0) return 0;
  return std::max(0, ReadInt32LE(record.subspan(offset + 1, 4)));
}

}  // namespace

void TBlobReadAhead::ReadBatch(TBlobFile& file, const TFieldDescriptor& field,
                               std::int32_t slot, std::int32_t first_block,
                               const TRecordsFrom& records_from) {
  const std::int32_t blocks = file.FirstReadBlocks(field.FieldNumber);
  // The other fields the scan read for this record or the one before: their values come along.
  batch_fields_.clear();
  std::int64_t row_blocks = std::max(1, blocks);
  for (const TLastRead& read : last_reads_) {
    if (read.FieldNumber == field.FieldNumber || read.Slot < slot - 1 || read.Slot > slot) continue;
    const std::int32_t read_blocks = file.FirstReadBlocks(read.FieldNumber);
    batch_fields_.push_back({read.Offset, read_blocks});
    row_blocks += std::max(1, read_blocks);
  }
  // No more records than one batch's bytes hold: the file would leave the rest out unread.
  const std::int64_t row_bytes = row_blocks * std::max(1, file.GetBufferSize());
  constexpr auto kBatchBytes = static_cast<std::int64_t>(TBufferedFile::kPrefetchBytes);
  const auto rows =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(kBatchBytes / row_bytes, 1, kValues));
  runs_.clear();
  runs_.push_back({first_block, blocks});
  const auto add_other_fields = [&](std::span<const std::uint8_t> record) {
    for (const TBatchField& other : batch_fields_) {
      if (const std::int32_t block = FirstBlockIn(other.Offset, record); block > 0) {
        runs_.push_back({block, other.Blocks});
      }
    }
  };
  std::int32_t batched = 1;
  if (!batch_fields_.empty()) {
    // This record's values of the other fields too: the scan reads them after this one.
    if (const TStoredRecords record = records_from(slot, 1); record.Count > 0) {
      add_other_fields(record.Record(0));
    }
  }
  // Deleted and empty records are passed over, within a bound.
  const std::int32_t bound = slot + 2 * kValues;
  TStoredRecords held;
  std::int32_t held_first = 0;
  for (std::int32_t next = slot + 1; batched < rows && next <= bound; ++next) {
    if (next - held_first >= held.Count) {
      held = records_from(next, bound - next + 1);
      held_first = next;
      if (held.Count <= 0) break;
    }
    const std::span<const std::uint8_t> record = held.Record(next - held_first);
    if (const std::int32_t block = FirstBlockIn(field.Offset, record); block > 0) {
      runs_.push_back({block, blocks});
      ++batched;
    }
    add_other_fields(record);
  }
  if (!batch_fields_.empty()) {
    // The fields' values lie in the file record by record: in block order, the values of
    // one record and the next can be read in one piece where they lie close.
    std::ranges::sort(runs_, {}, &TBufferedFile::TImageRun::First);
  }
  if (runs_.size() > 1) file.PrefetchImages(runs_);
}

}  // namespace dbe
