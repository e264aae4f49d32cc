#include "dbengine/query/result_rows.h"

#include <algorithm>
#include <cstring>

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
  // The room after the waiting rows, where a row left unfinished is overwritten. The buffer
  // keeps its size from batch to batch and doubles it when a row passes its end: a row costs a
  // copy of the blank record, not a growth of its own.
  const std::size_t end = used_ + record_size_;
  if (rows_.size() < end) rows_.resize(std::max(end, 2 * rows_.size()));
  const std::span<std::uint8_t> row = std::span(rows_).subspan(used_, record_size_);
  std::memcpy(row.data(), blank_.data(), record_size_);
  return row;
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
