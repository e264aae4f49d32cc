// Replacing one filter by another in one rebuild, and the narrowing that lets the new filter
// test only the records the old one passed while the table is as that build saw it.
#include <algorithm>

#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/filters/cursor_filters.h"

namespace dbe {

TCursorFilters::TTableState TCursorFilters::CurrentTableState() const {
  TTableState state;
  // A remote cursor has no table files here; its filters are never narrowed.
  if (cursor_.IsRemote() || cursor_.Table() == nullptr) return state;
  const TDataTable& table = *cursor_.Table();
  state.data_changes = table.DataFile().GetChangeCount();
  state.index_changes = table.IndexFile().GetChangeCount();
  state.blob_changes = table.HasBlobFields() ? table.BlobFile().GetChangeCount() : 0;
  state.slots = SlotCount();
  return state;
}

bool TCursorFilters::BuildStillHolds() const {
  // An exclusive table writes its headers late, so its counters may lag behind its writes.
  if (stale_ || !built_state_ || cursor_.IsRemote() || cursor_.Table() == nullptr ||
      cursor_.Table()->Exclusive) {
    return false;
  }
  return *built_state_ == CurrentTableState() && RangeMatchesBuild();
}

bool TCursorFilters::ViewStillHolds() {
  if (cursor_.IsRemote() || building_) return false;
  // Current caches show the counters as the lock's reread would.
  return ReadOnCachesFirst(cursor_, [this] { return deferred_.empty() && BuildStillHolds(); });
}

void TCursorFilters::ReplaceFilter(TFilter* old, TFilter& added, bool narrows) {
  ++list_changes_;
  const std::size_t added_at = PositionOf(&added);
  const std::size_t old_at = old == nullptr ? kNone : PositionOf(old);
  if (added_at >= filters_.size() || (old != nullptr && old_at >= filters_.size())) {
    cursor_.RaiseError(LEDRA_NOSUCHFILTER);
  }
  if (cursor_.IsRemote() || old == nullptr || old == &added) {
    if (old != nullptr && old != &added) DropFilter(old);
    return ActivateFilter(&added);
  }
  {
    const TReadScope read(cursor_);
    // The old bitmap outlives its filter for the build of the new one.
    TDataBitmap seed;
    const bool seeded = narrows && old->Active() && !old->IsCallback() && !added.IsCallback() &&
                        BuildStillHolds();
    if (seeded) seed = std::move(old->Bitmap());
    filters_.erase(filters_.begin() + static_cast<std::ptrdiff_t>(old_at));
    added.Activate();
    RecomputeFiltered();
    seeded_ = seeded ? &added : nullptr;
    seed_ = seeded ? &seed : nullptr;
    struct TSeedReset {
      TCursorFilters& filters;
      ~TSeedReset() {
        filters.seeded_ = nullptr;
        filters.seed_ = nullptr;
      }
    } reset{*this};
    Rebuild(&added, false, std::min(old_at, PositionOf(&added)));
  }
  if (!DeferKeyList) cursor_.SetToBegin();
}

}  // namespace dbe
