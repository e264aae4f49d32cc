// The column values a cursor's filter scans read, kept per record slot from one scan to the
// next, so that testing an unchanged table again reads neither whole records nor their memos.
// The owner says which fields to keep and empties the cache whenever the table may have
// changed. Memory grows with the rows kept, up to a budget sized from the machine's memory: a
// row that would pass it, or its own limit, is not kept and its record is read as before. Not
// thread-safe: used under its owner's table read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dbengine/filters/cursor_column_reader.h"
#include "platform/os/large_block.h"

namespace dbe {

class TColumnValueCache {
 public:
  using TValue = TCursorColumnReader::TColumnValue;

  // The budget's bounds: a sixteenth of the machine's memory, but never less than the floor
  // (what a table of 100,000 clips needs) nor more than the ceiling (a row's place fits 32 bits).
  static constexpr std::int64_t kMinBudgetBytes = std::int64_t{64} << 20;
  static constexpr std::int64_t kMaxBudgetBytes = std::int64_t{1} << 30;
  static constexpr std::size_t kRowLimitBytes = std::size_t{16} << 10;
  // A huge page each: filling 25 MB page by page costs more in page faults than the scan.
  static constexpr std::size_t kChunkBytes = os::LargeBlock::kHugePageBytes;

  // The budget for this machine, between the floor and the ceiling.
  static std::int64_t DefaultBudgetBytes();

  // A kept row: a deleted record, or the values of the kept fields in their order.
  class TRow {
   public:
    TRow(std::span<const std::uint8_t> bytes, std::size_t field_count, bool deleted)
        : bytes_(bytes), field_count_(field_count), deleted_(deleted) {}
    bool Deleted() const { return deleted_; }
    // The values in the order of the kept fields (none for a deleted record) into values,
    // whose storage the caller reuses.
    void Values(std::vector<TValue>& values) const;

   private:
    std::span<const std::uint8_t> bytes_;
    std::size_t field_count_ = 0;
    bool deleted_ = false;
  };

  // Memory is taken only as rows are kept; budget_bytes is clamped to the ceiling.
  explicit TColumnValueCache(std::int64_t budget_bytes = DefaultBudgetBytes());

  std::int64_t BudgetBytes() const { return budget_bytes_; }
  // The kept fields, ascending.
  std::span<const std::uint16_t> Fields() const { return fields_; }
  // The position of the field among the kept ones; none when it is not kept.
  std::optional<std::size_t> PositionOf(std::uint16_t field_number) const {
    if (field_number >= position_by_field_.size() || position_by_field_[field_number] == 0) {
      return std::nullopt;
    }
    return std::size_t{position_by_field_[field_number]} - 1;
  }
  // Makes the kept fields include these: when some are new, every row goes and the fields
  // become the union (a filter over other fields refills it).
  void Cover(std::span<const std::uint16_t> fields);
  // Every row goes; the fields stay.
  void Clear();

  std::optional<TRow> Find(std::int32_t slot) const;
  // Keeps the slot's row (the values in the order of Fields()); false when it does not fit.
  bool Keep(std::int32_t slot, std::span<const TValue> values);
  bool KeepDeleted(std::int32_t slot);
  // What the rows and their index take.
  std::int64_t SizeBytes() const;
  // The bytes of the kept rows themselves.
  std::int64_t RowBytes() const { return row_bytes_; }

 private:
  // Room for a row of the size: the current chunk's end, or a new chunk.
  std::uint8_t* Reserve(std::size_t size_bytes, std::uint32_t& at);
  // The slot's entry in row_at_, grown to hold it.
  std::uint32_t& EntryFor(std::int32_t slot);

  std::int64_t budget_bytes_ = kMinBudgetBytes;
  std::vector<std::uint16_t> fields_;
  // Per field number: its position in fields_ plus one; 0: not kept. Asked once per column
  // read, so a lookup rather than a search.
  std::vector<std::uint16_t> position_by_field_;
  // Per slot (index slot - 1): the row's place (chunk * kChunkBytes + offset) plus one; 0: none;
  // kDeletedRow: a deleted record, which takes no bytes.
  std::vector<std::uint32_t> row_at_;
  std::vector<os::LargeBlock> chunks_;
  std::size_t chunk_used_ = 0;  // bytes of the last chunk in use
  std::int64_t row_bytes_ = 0;
};

}  // namespace dbe
