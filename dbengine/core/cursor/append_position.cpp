// Where a cursor stands after its own append when it stood on no record: still on none, its
// range counted again without a look at the root where the count before the write stood.
#include "dbengine/core/btree/index_navigator.h"
#include "dbengine/core/cursor/data_cursor.h"

namespace dbe {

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
  Resync();
}

}  // namespace dbe
