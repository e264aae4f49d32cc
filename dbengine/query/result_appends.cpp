/*
 * Opens a write operation at the first row of a local result and commits it at 256 rows; a shorter
 * last batch waits for Finish.
 */
#include "dbengine/query/result_appends.h"

#include "dbengine/core/cursor/data_cursor.h"

namespace dbe {

void TResultAppends::Append(std::span<std::uint8_t> record) {
  if (!batch_ && !result_.IsRemote() && result_.Table() != nullptr) {
    batch_.emplace(*result_.Table());
    rows_ = 0;
  }
  result_.AppendRecord(record, false, false, true, true, false);
  if (batch_ && ++rows_ >= kBatchRows) Finish();
}

void TResultAppends::Finish() {
  if (!batch_) return;
  batch_->Commit();
  batch_.reset();
}

}  // namespace dbe
