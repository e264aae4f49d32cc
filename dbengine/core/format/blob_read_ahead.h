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
#include "dbengine/core/format/field_descriptor.h"

namespace dbe {

class TBlobFile;

// Stored records of consecutive slots, lying one after another a stride apart.
struct TStoredRecords {
  const std::uint8_t* First = nullptr;
  std::size_t Bytes = 0;  // a record's
  std::size_t Stride = 0;
  std::int32_t Count = 0;

  std::span<const std::uint8_t> Record(std::int32_t index) const {
    return {First + static_cast<std::size_t>(index) * Stride, Bytes};
  }
};

class TBlobReadAhead {
 public:
  // Records whose values one batch reads at most (fewer where their blocks pass the file's
  // batch bytes).
  static constexpr std::int32_t kValues = 32;
  // The stored records of slot and up to most - 1 slots right behind it where they are at
  // hand without a read, one after another; none (Count 0) where slot's is not. Asked run by
  // run: a batch looks at some 32 records, and a call each cost more than the look.
  using TRecordsFrom = std::function<TStoredRecords(std::int32_t slot, std::int32_t most)>;

  // Before the field's value of the record in slot is read from its chain at first_block.
  // records_from is asked (and made a TRecordsFrom) only when a batch is planned, once a batch.
  // TFile: TBlobFile, known complete only where this is called.
  template <class TFile, class TRecordsFromFunction>
  void BeforeRead(TFile& file, const TFieldDescriptor& field, std::int32_t slot,
                  std::int32_t first_block, TRecordsFromFunction&& records_from) {
    if (StartsBatch(file, field, slot, first_block)) {
      ReadBatch(file, field, slot, first_block, TRecordsFrom(records_from));
    }
  }

 private:
  // Notes the read; true when it starts a batch (a read of the slot after the last one, whose
  // value no batch read already). Inline, as its field's lookup: every value read asks it.
  bool StartsBatch(const TBufferedFile& file, const TFieldDescriptor& field, std::int32_t slot,
                   std::int32_t first_block) {
    TLastRead& last = LastReadOf(field.FieldNumber);
    const bool follows = last.Slot > 0 && slot == last.Slot + 1;
    last.Slot = slot;
    last.Offset = field.Offset;
    return follows && first_block > 0 && !file.Prefetched(first_block);
  }
  void ReadBatch(TBlobFile& file, const TFieldDescriptor& field, std::int32_t slot,
                 std::int32_t first_block, const TRecordsFrom& records_from);

  // A field's last read: the slot, and where the field lies in the record.
  struct TLastRead {
    std::uint16_t FieldNumber = 0;
    std::int32_t Slot = 0;
    std::size_t Offset = 0;
  };
  TLastRead& LastReadOf(std::uint16_t field_number) {
    for (TLastRead& read : last_reads_) {
      if (read.FieldNumber == field_number) return read;
    }
    last_reads_.push_back({field_number});
    return last_reads_.back();
  }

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
