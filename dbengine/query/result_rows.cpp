#include "dbengine/query/result_rows.h"

#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"

namespace dbe {

TResultRows::TResultRows(TDataCursor& result)
    : result_(result), record_size_(static_cast<std::size_t>(result.GetRecordSize())) {}

bool TResultRows::Holds(const TDataCursor& result) { return result.GetBlobFieldCount() == 0; }

void TResultRows::Add(std::span<const std::uint8_t> record) {
  const std::size_t taken = std::min(record.size(), record_size_);
  rows_.insert(rows_.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(taken));
  rows_.resize(rows_.size() + (record_size_ - taken), 0);
  if (rows_.size() >= kBoundBytes) WriteOut();
}

void TResultRows::WriteOut() {
  if (rows_.empty()) return;
  // The rows leave the buffer first: a failed batch is not written again.
  std::vector<std::uint8_t> rows;
  rows.swap(rows_);
  result_.AppendRecords(rows, record_size_, true);
  rows.clear();
  rows_.swap(rows);
}

}  // namespace dbe
