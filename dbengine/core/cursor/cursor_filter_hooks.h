// What a cursor asks of the filters the filter layer keeps for it: the visible records' keys for
// navigation, the pass test of one record, and the upkeep after the cursor's own writes and after
// other sessions' changes. The cursor owns the object from the first filter on; closing the
// cursor frees it with its filters.
#pragma once

#include <cstdint>
#include <span>

#include "dbengine/core/btree/visible_keys.h"

namespace dbe {

class TCursorFilterHooks {
 public:
  virtual ~TCursorFilterHooks() = default;

  // The visible records in the order of the index, rebuilt when stale; null while no filter is
  // active (the whole index, within its range, is in view).
  // Requires: the caller holds the table's read lock.
  virtual const TVisibleKeys* VisibleKeys(std::int32_t index_number) = 0;
  // Brings the record's bits up to date and tells whether it passes the range and every active
  // filter. A deleted record never passes.
  virtual bool RecordPasses(std::int32_t record_number, std::span<const std::uint8_t> record) = 0;
  // After the cursor wrote the record: new_record is empty for a delete, old_record for an
  // append.
  virtual void RecordWritten(std::int32_t record_number, std::span<const std::uint8_t> new_record,
                             std::span<const std::uint8_t> old_record) = 0;
  // Another session changed the table: every active filter is evaluated again before the view
  // is used next.
  virtual void TableChanged() = 0;
};

}  // namespace dbe
