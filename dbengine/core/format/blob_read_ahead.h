// Sees one cursor's reads of a BLOB field go through consecutive record slots (a scan in slot
// order) and then has the BLOB file read that field's values of the records that follow in one
// batch, so that a scan pays one system call per batch instead of one per value. Reads in any
// other order (lookups, another index's order) never start a batch. A batch brings the values
// of the other fields the scan read for the same records too (a filter reading two memos of each
// record), so that one field's batch never drops the other's. The records that follow are
// only looked at where they are at hand without a read; a reference they give is a hint only,
// as the chain read checks every block it takes. Not thread-safe: one cursor's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "dbengine/core/files/buffered_file.h"

namespace dbe {

class TBlobFile;
struct TFieldDescriptor;

class TBlobReadAhead {
 public:
  // Records whose values one batch reads at most (fewer where their blocks pass the file's
  // batch bytes).
  static constexpr std::int32_t kValues = 32;
  // The stored record of a slot where it is at hand without a read; empty where it is not.
  using TRecordAt = std::function<std::span<const std::uint8_t>(std::int32_t slot)>;

  // Before the field's value of the record in slot is read from its chain at first_block.
  // record_at is asked (and made a TRecordAt) only when a batch is planned, once a batch.
  template <class TRecordAtFunction>
  void BeforeRead(TBlobFile& file, const TFieldDescriptor& field, std::int32_t slot,
                  std::int32_t first_block, TRecordAtFunction&& record_at) {
    if (StartsBatch(file, field, slot, first_block)) {
      ReadBatch(file, field, slot, first_block, TRecordAt(record_at));
    }
  }

 private:
  // Notes the read; true when it starts a batch (a read of the slot after the last one, whose
  // value no batch read already).
  bool StartsBatch(const TBlobFile& file, const TFieldDescriptor& field, std::int32_t slot,
                   std::int32_t first_block);
  void ReadBatch(TBlobFile& file, const TFieldDescriptor& field, std::int32_t slot,
                 std::int32_t first_block, const TRecordAt& record_at);

  // A field's last read: the slot, and where the field lies in the record.
  struct TLastRead {
    std::uint16_t FieldNumber = 0;
    std::int32_t Slot = 0;
    std::size_t Offset = 0;
  };
  TLastRead& LastReadOf(std::uint16_t field_number);

  // A field whose values a batch brings: where it lies in the record, its value's blocks.
  struct TBatchField {
    std::size_t Offset = 0;
    std::int32_t Blocks = 0;
  };

  std::vector<TLastRead> last_reads_;
  std::vector<TBatchField> batch_fields_;       // kept for its storage
  std::vector<TBufferedFile::TImageRun> runs_;  // kept for its storage
};

}  // namespace dbe
