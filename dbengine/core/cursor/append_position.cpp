// A cursor standing on no record, for appends that keep no position: after its own append it
// is still on none, its range counted again without a look at the root where the count before
// the write stood.
#include "dbengine/core/btree/index_navigator.h"
#include "dbengine/core/cursor/data_cursor.h"

namespace dbe {

void TDataCursor::StandOnNoRecord() {
  if (!Active() || remote_ || natural_ != nullptr || navigator_ == nullptr ||
      !navigator_->HasCurrent()) {
    return;
  }
  navigator_->SetToNothing();
  LoadCurrentRecord();  // of no record: cleared, and no read put off
}

bool TDataCursor::StaysOnNoRecordAfterAppend(bool reposition) const {
  // Reposition then counts the range again and reads the record of no key: a cleared one.
  return !reposition && natural_ == nullptr && navigator_ != nullptr &&
         !navigator_->HasCurrent() && filter_hooks_ == nullptr && !fields_.HasComputedFields;
}

void TDataCursor::SettleOnNothingAfterAppend(bool range_counted) {
  if (range_counted) {
    navigator_->RecalcRangeAfterOwnInsert();
  } else {
    navigator_->RecalcRange();
  }
  // Resync of a cursor on no key: no key to seek again, no gap to stand after.
  if (navigator_->VisibleCount() == 0) navigator_->SetToNothing();
  LoadCurrentRecord();
}

}  // namespace dbe
