// The cursor's side of its filters: it owns the filter layer's hooks, hands them its range and
// tells them about its own writes; navigation reads the visible keys through Navigator().
#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"

namespace dbe {

// Links the cursor to an optional filter layer through hooks that it owns. Without hooks each
// record passes and writes need no follow-up; with them, the layer judges records by slot number
// and is told of changes to records. The range methods let callers copy or compare the range keys
// held by the navigator, which exists only while an index is active.
void TDataCursor::SetFilterHooks(std::unique_ptr<TCursorFilterHooks> hooks) {
  filter_hooks_ = std::move(hooks);
}

bool TDataCursor::GetRangeKeys(std::vector<std::uint8_t>& start,
                               std::vector<std::uint8_t>& end) const {
  // Cleared up front, so a false answer leaves both keys empty.
  start.clear();
  end.clear();
  if (navigator_ == nullptr || !navigator_->RangeActive()) return false;
  start = navigator_->RangeStartKey();
  end = navigator_->RangeEndKey();
  return true;
}

bool TDataCursor::RangeKeysAre(bool active, std::span<const std::uint8_t> start,
                               std::span<const std::uint8_t> end) const {
  const bool range = navigator_ != nullptr && navigator_->RangeActive();
  if (range != active) return false;
  // With no range on either side the answer is true, whatever keys were passed.
  return !range || (std::ranges::equal(start, navigator_->RangeStartKey()) &&
                    std::ranges::equal(end, navigator_->RangeEndKey()));
}

bool TDataCursor::RecordPassesFilters(std::span<const std::uint8_t> record) const {
  if (filter_hooks_ == nullptr) return true;
  const std::int32_t slot = navigator_ == nullptr ? 0 : navigator_->CurrentReference();
  // With hooks set, a cursor that has no navigator or stands on no record fails the test.
  return slot != 0 && filter_hooks_->RecordPasses(slot, record);
}

void TDataCursor::KeepFiltersInStep(std::int32_t slot, std::span<const std::uint8_t> old_record,
                                    bool deleted) {
  if (filter_hooks_ == nullptr) return;
  // A deleted record has no new content, so the key list gets an empty span in its place.
  const std::span<const std::uint8_t> written =
      deleted ? std::span<const std::uint8_t>() : std::span<const std::uint8_t>(CurrentRecord());
  if (deleted) {
    filter_hooks_->RemoveRecordFromFilters(slot);
  } else {
    filter_hooks_->UpdateFilterBitsForRecord(slot, written);
  }
  // Runs for deletes and writes alike, after the record's filter bits have changed.
  filter_hooks_->UpdateFilteredKeyList(slot, written, old_record);
}

}  // namespace dbe
