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
  // After the cursor appended or modified the record: its bits and the count of visible records
  // follow its new contents.
  virtual void UpdateFilterBitsForRecord(std::int32_t record_number,
                                         std::span<const std::uint8_t> record) = 0;
  // After the cursor deleted the record: its bits are cleared and it leaves the count.
  virtual void RemoveRecordFromFilters(std::int32_t record_number) = 0;
  // After either: the visible-key list drops the record's old key and, when the record is in
  // view, takes its new one. new_record is empty for a delete, old_record for an append.
  virtual void UpdateFilteredKeyList(std::int32_t record_number,
                                     std::span<const std::uint8_t> new_record,
                                     std::span<const std::uint8_t> old_record) = 0;
  // A remote server asks during a request whether the record passes the cursor's first
  // record-callback filter (value: the server's record number); false without one.
  virtual bool PassesRemoteCallback(std::span<const std::uint8_t> record, std::int32_t value) {
    static_cast<void>(record);
    static_cast<void>(value);
    return false;
  }
  // The cursor's own writes leave the view as it is for now (a walk over it holds it through
  // them): a position over its key list stands through those writes.
  virtual bool ViewHeldThroughWrites() const { return false; }
  // Another session changed the table: every active filter is evaluated again before the view
  // is used next.
  virtual void TableChanged() = 0;
  // An active filter is a record callback, whose answers can change with nothing written to
  // the table.
  virtual bool HasActiveCallbackFilter() const { return false; }
  // The view is being built: a read made meanwhile must not start it over.
  virtual bool Building() const { return false; }
};

}  // namespace dbe
