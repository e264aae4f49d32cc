#include "dbengine/query/result_rows.h"

#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"

namespace dbe {

TResultRows::TResultRows(TDataCursor& result, std::vector<std::uint8_t>& kept_room)
    : result_(result),
      kept_room_(kept_room),
      record_size_(static_cast<std::size_t>(result.GetRecordSize())),
      blank_(record_size_) {
  result_.InitRecord(blank_);
  rows_.swap(kept_room_);
  rows_.clear();
}

TResultRows::~TResultRows() {
  rows_.clear();
  if (rows_.capacity() > kKeptRoomBytes) return;
  rows_.swap(kept_room_);
}

bool TResultRows::Holds(const TDataCursor& result) { return result.GetBlobFieldCount() == 0; }

std::span<std::uint8_t> TResultRows::StartRow() {
  rows_.resize(used_);  // drops a row left unfinished
  rows_.insert(rows_.end(), blank_.begin(), blank_.end());
  return std::span(rows_).last(record_size_);
}

void TResultRows::FinishRow() {
  used_ = rows_.size();
  if (used_ >= kBoundBytes) WriteOut();
}

void TResultRows::Add(std::span<const std::uint8_t> record) {
  const std::span<std::uint8_t> row = StartRow();
  const std::size_t taken = std::min(record.size(), record_size_);
  std::copy_n(record.begin(), taken, row.begin());
  std::fill(row.begin() + static_cast<std::ptrdiff_t>(taken), row.end(), std::uint8_t{0});
  FinishRow();
}

void TResultRows::WriteOut() {
  if (used_ == 0) return;
  // The rows leave the buffer first: a failed batch is not written again.
  const std::span<std::uint8_t> rows = std::span(rows_).first(used_);
  used_ = 0;
  result_.AppendRecords(rows, record_size_, true);
}

}  // namespace dbe
