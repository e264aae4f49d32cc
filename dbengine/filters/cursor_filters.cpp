/*
 * Decides which records a cursor shows, with bitmaps that hold one bit per record slot: one for
 * the key range, one per filter, and their intersection, from which the sorted key list for one
 * index is derived. On a local cursor, a change of the filters runs through Apply into Rebuild,
 * which makes these in that order, since each is computed from the ones before it. On a remote
 * cursor the change is passed to the server instead. Navigation enters through VisibleKeys, which
 * first redoes whatever is stale, deferred or built for another index. Writes to single records
 * enter through the update hooks, which correct the record's bits first and its entry in the key
 * list after that.
 */
#include "dbengine/filters/cursor_filters.h"

#include <algorithm>
#include <chrono>
#include <typeinfo>

#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/btree/index_navigator.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/format/index_page.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/filters/filter_expression.h"
#include "dbengine/filters/filter_flag_scope.h"
#include "dbengine/filters/index_range.h"
#include "dbengine/filters/key_list_choice.h"

namespace dbe {

TCursorFilters::TCursorFilters(TDataCursor& cursor) : cursor_(cursor), columns_(cursor) {}

TCursorFilters& TCursorFilters::Of(TDataCursor& cursor) {
  // The class is final: its exact type is the test, cheaper than a cast's search of the
  // hierarchy on every call (a query asks several times a run).
  if (TCursorFilterHooks* hooks = cursor.FilterHooks();
      hooks != nullptr && typeid(*hooks) == typeid(TCursorFilters)) {
    return static_cast<TCursorFilters&>(*hooks);
  }
  auto filters = std::make_unique<TCursorFilters>(cursor);
  // The reference is taken before the move, because the local pointer is null once the cursor owns
  // the object.
  TCursorFilters& installed = *filters;
  cursor.SetFilterHooks(std::move(filters));
  return installed;
}

std::int32_t TCursorFilters::SlotCount() const { return cursor_.GetRecordSlotCount(); }

// --- The filter list ------------------------------------------------------------------------

TFilter& TCursorFilters::AddFilter(void* user_data, std::string_view text,
                                   std::unique_ptr<TExpToken> tree,
                                   TFilterRecordCallback callback, bool evaluate_last,
                                   bool estimate, bool case_insensitive,
                                   bool no_partial_compare) {
  // Checked before any parsing or server call, so a full list refuses the 65th filter without side
  // effects.
  if (filters_.size() >= kMaxFilters) cursor_.RaiseError(LEDRA_INTERNALLIMIT);
  std::unique_ptr<TFilter> filter;
  // Text or a tree takes precedence: a callback passed along with either is ignored.
  if (!text.empty() || tree != nullptr) {
    std::unique_ptr<TExpToken> reduced = PrepareFilterExpression(
        cursor_, columns_, Host, text, std::move(tree), case_insensitive, no_partial_compare);
    if (cursor_.IsRemote()) {
      // The server's copy is the one that is optimized and evaluated.
      filter = std::make_unique<TFilter>(*this, std::move(reduced), std::string(text), estimate,
                                         evaluate_last, false);
      // The server copy is made before Insert, so an error raised there leaves the local list as
      // it was.
      AddOnServer(*filter, estimate);
    } else {
      // The read covers the construction of the filter and ends before Insert, which touches only
      // the list.
      const TReadScope read(cursor_);
      filter = std::make_unique<TFilter>(*this, std::move(reduced), std::string(text), estimate,
                                         evaluate_last, OptimizeFilters);
    }
  } else if (callback != nullptr) {
    filter = std::make_unique<TFilter>(*this, callback, user_data, evaluate_last);
    if (cursor_.IsRemote()) AddOnServer(*filter, estimate);
  } else {
    RaiseInvalidFilter(cursor_, "invalid filter specified", nullptr);
  }
  return Insert(std::move(filter));
}

TFilter& TCursorFilters::AddReceivedFilter(std::unique_ptr<TExpToken> tree, bool evaluate_last,
                                           bool estimate) {
  if (filters_.size() >= kMaxFilters) cursor_.RaiseError(LEDRA_INTERNALLIMIT);
  // A received tree is only bound to this table's columns; it does not pass through
  // PrepareFilterExpression, and the filter keeps an empty text.
  std::unique_ptr<TExpToken> bound = BindReceivedFilterExpression(cursor_, std::move(tree));
  const TReadScope read(cursor_);
  return Insert(std::make_unique<TFilter>(*this, std::move(bound), std::string(), estimate,
                                          evaluate_last, OptimizeFilters));
}

// The order of the list is the order of evaluation. With expression filters E1, E2 and a callback
// C1 held, a new E3 gives E1, E2, E3, C1, while a new callback C2 goes to the end.
// StartFilterBitmap relies on this when it narrows a late filter to the records the earlier ones
// passed.
TFilter& TCursorFilters::Insert(std::unique_ptr<TFilter> filter) {
  ++list_changes_;
  // Expression filters go before the first evaluate-last (callback and SQL) filter.
  auto place = filters_.end();
  if (!filter->EvaluateLast()) {
    place = std::find_if(filters_.begin(), filters_.end(),
                         [](const std::unique_ptr<TFilter>& f) { return f->EvaluateLast(); });
  }
  // The returned reference survives later insertions, which move only the owning pointers; it ends
  // when the filter is dropped.
  return **filters_.insert(place, std::move(filter));
}

// Compares addresses only. Null is never held, so it gives the size of the list, which callers
// read as "not found" or "after every filter".
std::size_t TCursorFilters::PositionOf(const TFilter* filter) const {
  const auto found = std::find_if(filters_.begin(), filters_.end(),
                                  [filter](const auto& held) { return held.get() == filter; });
  return static_cast<std::size_t>(found - filters_.begin());
}

// Has to run after every change of the list or of a filter's activity, since the hooks and
// VisibleKeys test filtered_ and not the filters themselves.
void TCursorFilters::RecomputeFiltered() {
  filtered_ = std::any_of(filters_.begin(), filters_.end(),
                          [](const auto& filter) { return filter->Active(); });
}

void TCursorFilters::DropFilter(TFilter* filter) {
  ++list_changes_;
  std::size_t position = 0;
  bool found = true;
  // Read now because erasing the filter from the list below destroys it. Zero stands for all
  // filters in the remote call.
  const std::uint32_t server_handle = filter != nullptr ? filter->ServerHandle() : 0;
  if (filter == nullptr) {
    deferred_.clear();
    filters_.clear();
  } else {
    position = PositionOf(filter);
    found = position < filters_.size();
    // deferred_ holds plain pointers, so the filter leaves it before its owner in filters_ is
    // erased; otherwise a dangling pointer would remain.
    std::erase(deferred_, filter);
    if (found) filters_.erase(filters_.begin() + static_cast<std::ptrdiff_t>(position));
  }
  RecomputeFiltered();
  row_copies_.Clear();
  // Raised only after the flags and copies are consistent again, so a caller that handles the
  // error finds a usable object.
  if (!found) cursor_.RaiseError(LEDRA_NOSUCHFILTER);
  if (cursor_.IsRemote()) return cursor_.RemoteDropFilter(server_handle);
  // After the erase, position is that of the filter that followed the dropped one. Dropping
  // position 1 of 4 thus makes Rebuild look again at the late filters now at 1 and 2, whose
  // bitmaps may lack records that only the dropped filter had excluded.
  Apply(nullptr, false, position);
}

void TCursorFilters::ActivateFilter(TFilter* filter) {
  ++list_changes_;
  bool found = true;
  if (filter == nullptr) {
    for (const auto& held : filters_) held->Activate();
  } else {
    found = PositionOf(filter) < filters_.size();
    if (found) filter->Activate();
  }
  RecomputeFiltered();
  if (!found) cursor_.RaiseError(LEDRA_NOSUCHFILTER);
  if (cursor_.IsRemote()) {
    // The builds ran on the server, so the duration is the one it reports.
    duration_seconds_ = cursor_.RemoteActivateFilter(filter != nullptr ? filter->ServerHandle() : 0);
    return;
  }
  // kNone is the largest size_t, so no position reaches it and only the named filter, or every
  // active one for null, is rebuilt.
  Apply(filter, filter == nullptr, kNone);
}

void TCursorFilters::DeactivateFilter(TFilter* filter) {
  ++list_changes_;
  // For null this is the size of the list: no filter counts as standing after it, and none needs a
  // rebuild because all become inactive.
  const std::size_t position = PositionOf(filter);
  bool found = true;
  if (filter == nullptr) {
    for (const auto& held : filters_) held->Deactivate();
  } else {
    found = position < filters_.size();
    if (found) filter->Deactivate();
  }
  RecomputeFiltered();
  if (!found) cursor_.RaiseError(LEDRA_NOSUCHFILTER);
  if (cursor_.IsRemote()) {
    return cursor_.RemoteDeactivateFilter(filter != nullptr ? filter->ServerHandle() : 0);
  }
  // The deactivated filter keeps its place, so the rebuild starts at its own position; being
  // inactive, it is skipped there itself.
  Apply(nullptr, false, position);
}

void TCursorFilters::ModifyFilter(TFilter& filter, const TEvaluationContext& outer) {
  ++list_changes_;
  if (PositionOf(&filter) >= filters_.size()) cursor_.RaiseError(LEDRA_NOSUCHFILTER);
  if (cursor_.IsRemote()) {
    filter.RefreshOuterValues(outer);
    return ReplaceOnServer(filter);
  }
  {
    // This read ends with the block, before Apply takes one of its own for the rebuild.
    const TReadScope read(cursor_);
    filter.RefreshOuterValues(outer);
  }
  Apply(&filter, false, kNone);
}

bool TCursorFilters::HasActiveCallbackFilter() const {
  return std::any_of(filters_.begin(), filters_.end(), [](const auto& filter) {
    return filter->Active() && filter->IsCallback();
  });
}

// --- Bitmaps ----------------------------------------------------------------------------------

void TCursorFilters::Apply(TFilter* rebuild, bool rebuild_all, std::size_t left_from) {
  {
    // The inner block ends the table read before the cursor is repositioned.
    const TReadScope read(cursor_);
    Rebuild(rebuild, rebuild_all, left_from);
  }
  if (!DeferKeyList) cursor_.SetToBegin();
}

void TCursorFilters::Rebuild(TFilter* rebuild, bool rebuild_all, std::size_t left_from) {
  // While this flag is set VisibleKeys returns null, so that navigation during the build cannot
  // start a second build inside the first.
  const TFilterFlagScope building(building_);
  // Taken before the scans: a write that gets in while they give the read up shows as a
  // difference at the next narrowing.
  const TTableState state = CurrentTableState();
  // Comes before the filters because StartFilterBitmap copies the range's bits as the starting
  // point of each one.
  BuildRangeBitmap();
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t position = 0; position < filters_.size(); ++position) {
    TFilter& filter = *filters_[position];
    // A filter that only tested the records of the filters before it must look again when
    // one of those left the combination.
    const bool narrowed = position >= left_from && filter.EvaluateLast() && filter.Level() != 2;
    // List order matters here: a late filter starts from the bitmaps of the active filters before
    // it, so those must be finished first.
    if (filter.Active() && (rebuild_all || &filter == rebuild || narrowed)) {
      // Removed first because DeferFilter appends again; a filter activated twice would otherwise
      // stand in the list twice and be tested twice per record.
      std::erase(deferred_, &filter);
      if (TestWhileWalking && filter.ReadsRecords()) {
        DeferFilter(filter);
      } else {
        BuildFilterBitmap(filter);
      }
    }
  }
  // A filter deactivated while it still waited must no longer be tested by the walk.
  std::erase_if(deferred_, [](const TFilter* filter) { return !filter->Active(); });
  duration_seconds_ =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  CombineBitmaps();
  stale_ = false;
  built_state_ = state;
  if (DeferKeyList || !deferred_.empty()) {
    // Marked unbuilt: VisibleKeys builds it for whichever index navigation asks about.
    visible_.Reset(-1, 0);
    key_walk_.reset();
    visible_layout_.reset();
    row_copies_.Clear();
    return;
  }
  BuildKeyList(cursor_.ActiveIndex());
}

// Stores the bounds and the active index together with the bitmap: RangeMatchesBuild later
// compares against them to notice a changed range, and InRange tests single records against them.
void TCursorFilters::BuildRangeBitmap() {
  range_active_ = cursor_.GetRangeKeys(range_start_, range_end_);
  range_index_ = cursor_.ActiveIndex();
  const std::int32_t slots = SlotCount();
  range_bitmap_.SetBitCount(slots);
  if (!range_active_ || slots == 0) return;
  TIndexRange range(cursor_, range_index_);
  // An empty bound means open on that side and is replaced by the index's lowest or highest key.
  range.MarkKeysInRange(range_start_.empty() ? range.LowestKey() : range_start_,
                        range_end_.empty() ? range.HighestKey() : range_end_, range_bitmap_);
}

// Asked before every move of the cursor: the bounds are compared where they stand.
bool TCursorFilters::RangeMatchesBuild() const {
  if (!cursor_.RangeKeysAre(range_active_, range_start_, range_end_)) return false;
  // Without a range the bitmaps do not depend on the index, so a switch of index leaves them
  // valid. With one, the same bounds on another index would select other records.
  return !range_active_ || cursor_.ActiveIndex() == range_index_;
}

void TCursorFilters::BuildFilterBitmap(TFilter& filter) {
  if (!filter.Active() || SlotCount() == 0) return;
  filter.BuildBitmap(StartFilterBitmap(filter));
}

// Sets the bitmap to every candidate, so that the combination treats untested records as passing.
// The returned mode is dropped, since BuildDeferredFilters starts the bitmap afresh if it has to
// be built whole.
void TCursorFilters::DeferFilter(TFilter& filter) {
  if (!filter.Active() || SlotCount() == 0) return;
  StartFilterBitmap(filter);
  deferred_.push_back(&filter);
}

void TCursorFilters::BuildDeferredFilters() {
  if (deferred_.empty()) return;
  // Taken into a local list so that deferred_ is empty from here on and the filters count as
  // built.
  const std::vector<TFilter*> pending = std::move(deferred_);
  deferred_.clear();
  for (TFilter* filter : pending) BuildFilterBitmap(*filter);
  // The earlier combination counted untested records as passing, so the intersection and its count
  // are made again and the key list is marked unbuilt.
  CombineBitmaps();
  visible_.Reset(-1, 0);
  key_walk_.reset();
  visible_layout_.reset();
}

// Stops at the first filter that fails. Only the combined bit is cleared here, not
// filtered_count_, which therefore stays too high until the bitmaps are combined again.
bool TCursorFilters::PassesDeferredFilters(std::int32_t slot,
                                           std::span<const std::uint8_t> record) {
  for (TFilter* filter : deferred_) {
    if (!filter->TestRecord(slot, record)) {
      cursor_bitmap_.Exclude(slot);
      return false;
    }
  }
  return true;
}

// A positive WalkTestLimit is used as it is. Otherwise 8000 slots allow 500 tests, while 500 slots
// would give 31 and are raised to 64.
std::int32_t TCursorFilters::DeferredTestLimit() const {
  return WalkTestLimit > 0 ? WalkTestLimit : std::max(64, SlotCount() / 16);
}

// Narrows the bitmap to the records worth testing. Full mode is returned only if nothing narrowed
// it; test mode tells the build to look only at set bits. With a range of 10 records of which an
// earlier filter passed 4, a late filter starts with at most those 4.
std::int32_t TCursorFilters::StartFilterBitmap(TFilter& filter) {
  const std::int32_t slots = SlotCount();
  cursor_bitmap_.SetBitCount(slots);
  TDataBitmap& bitmap = filter.Bitmap();
  bitmap.SetBitCount(slots);
  std::int32_t mode = kFilterFullMode;
  if (range_active_) {
    bitmap.AssignBitmap(range_bitmap_);
    mode = kFilterTestMode;
  } else {
    bitmap.SetAll();
  }
  // ReplaceFilter supplies the seed: bits of the replaced filter that bound what the new one can
  // pass.
  if (&filter == seeded_ && seed_ != nullptr) {
    bitmap.AndWith(*seed_);
    mode = kFilterTestMode;
  }
  // Expensive filters only test the records that passed the cheaper ones before them.
  if (filter.Level() != 2 && filter.EvaluateLast()) {
    for (const auto& before : filters_) {
      // Only filters ahead of this one count; those after it may not be built yet.
      if (before.get() == &filter) break;
      if (!before->Active()) continue;
      before->Bitmap().SetBitCount(slots);
      bitmap.AndWith(before->Bitmap());
      mode = kFilterTestMode;
    }
  }
  return mode;
}

// Starts from the range, or from every slot without one, and keeps only the bits that each active
// filter also has set. Inactive filters keep their bitmaps but have no say.
void TCursorFilters::CombineBitmaps() {
  const std::int32_t slots = SlotCount();
  cursor_bitmap_.SetBitCount(slots);
  if (slots == 0) {
    filtered_count_ = 0;
    return;
  }
  if (range_active_) {
    cursor_bitmap_.AssignBitmap(range_bitmap_);
  } else {
    cursor_bitmap_.SetAll();
  }
  for (const auto& filter : filters_) {
    if (!filter->Active()) continue;
    filter->Bitmap().SetBitCount(slots);
    cursor_bitmap_.AndWith(filter->Bitmap());
  }
  filtered_count_ = cursor_bitmap_.CountSet();
  // Under a range the count is capped at the table's record count: 120 set bits in a table of 100
  // records give 100.
  if (range_active_) filtered_count_ = std::min(filtered_count_, cursor_.GetTableRecordCount());
}

// Builds the list in one of three ways: from the records in view, sorted; lazily along the index
// through key_walk_; or at once from the index's leaves when the view must hold through writes.
void TCursorFilters::BuildKeyList(std::int32_t index_number) {
  row_copies_.Clear();
  // The list lets its walk go before the walk lets the layout go.
  visible_.Reset(-1, 0);
  key_walk_.reset();
  visible_layout_.reset();
  const bool keyed = filtered_ && index_number != TDataCursor::kNoIndex &&
                     index_number != kTextIndexEntry;
  // The index number is recorded even when no list can be kept, so VisibleKeys does not try again
  // on each call. The unset layout then tells it to return null.
  visible_.Reset(index_number, keyed ? cursor_.GetIndexDesc(index_number).KeySize : 0);
  if (!keyed) return;
  visible_layout_ = IndexKeyLayout(cursor_, index_number);
  const TKeyLayout& layout = *visible_layout_;
  const std::int32_t slots = SlotCount();
  // The layout is already set here, so an empty view yields an empty list, which is different from
  // the null that means no list is kept.
  if (filtered_count_ == 0 || slots == 0) return;
  // For a reader of every record the second test below admits, in a table of 1600 slots, views of
  // up to 200 records whatever the threshold says.
  const std::int64_t threshold = cursor_.GetSession().DataEngine().FilterIndexThreshold;
  // A reader of every record pays for those reads anyway: the sort is then the cheaper way for
  // a view of up to an eighth of the table.
  if (KeyListFromRecords(filtered_count_, slots, threshold) ||
      (ReadsEveryRecord && std::int64_t{filtered_count_} * 8 <= slots)) {
    // Few records pass: their keys, sorted, cost less than a walk over the whole index. A
    // reader of every record gets the records read here instead of reading them again.
    std::vector<std::uint8_t> key(static_cast<std::size_t>(layout.KeySize()), 0);
    // Begin can decline, in which case the keys are still built from the records but no copies are
    // kept.
    const bool copying =
        ReadsEveryRecord && row_copies_.Begin(static_cast<std::size_t>(cursor_.GetRecordSize()),
                                              static_cast<std::size_t>(filtered_count_));
    std::vector<std::uint8_t> copy;
    // Records stored in key order (keys given in rising order) need no sort.
    bool ordered = true;
    for (std::int32_t slot = 0; cursor_bitmap_.FindNext(slot);) {
      if (copying) {
        // A deleted record is skipped, so the list can end up shorter than filtered_count_.
        if (!ReadRecord(slot, copy)) continue;
        layout.BuildKey(copy, key);
        row_copies_.Add(slot, copy);
      } else {
        const TRecordHandle record(cursor_.Table()->DataFile(), slot);
        if (record->GetRecordStatus() == kRecordDeleted) continue;
        layout.BuildKey(record.Bytes(), key);
      }
      const std::int32_t count = visible_.Count();
      // Compares with the last key appended; Key counts from 1. Equal keys keep the list ordered:
      // 3, 5, 5 needs no sort, a following 4 does, and after that no more comparisons are made.
      if (ordered && count > 0 &&
          layout.CompareKeys(visible_.Key(count), key.data(), layout.KeySize()) > 0) {
        ordered = false;
      }
      visible_.Append(key.data(), slot);
    }
    if (!ordered) visible_.Sort(layout);
    // Sealed last, with the generation of the finished list. ReadInView passes the list's current
    // generation, which ties the copies to the list they were made with.
    if (copying) row_copies_.Seal(visible_.Generation());
    return;
  }
  // Many pass: the index already holds them in order. The keys are found as navigation asks
  // for them, so that a count or the view's first rows walk only the leaves up to their keys.
  // A view held through writes keeps the list as it was: it is found whole at once.
  if (!HoldViewThroughWrites) {
    // visible_ keeps a pointer to this walk, which itself uses the layout; hence the order in
    // which the three are reset wherever the list is discarded.
    key_walk_.emplace(cursor_.Table()->IndexFile(), layout, cursor_bitmap_);
    visible_.FindLater(filtered_count_, &*key_walk_);
    return;
  }
  // A leaf's references are taken at once, so that the keys out of view, most of them, cost a
  // bit test each.
  TIndexNavigator navigator(cursor_.Table()->IndexFile(), layout);
  std::vector<std::int32_t> references;
  const std::int32_t bits = cursor_bitmap_.Count();
  navigator.VisitKeyRuns([&](TPage& leaf, std::int32_t first, std::int32_t last) {
    // Both ends of the run are included: first 5 and last 9 give 5 references, and the one at i =
    // 2 belongs to entry 7.
    references.resize(static_cast<std::size_t>(last - first + 1));
    leaf.GetReferences(references, false, first);
    for (std::size_t i = 0; i < references.size(); ++i) {
      const std::int32_t slot = references[i];
      // References outside the bitmap are skipped before the bit test, which would otherwise go
      // past its end.
      if (slot >= 1 && slot <= bits && cursor_bitmap_.IsSet(slot)) {
        visible_.Append(leaf.GetEntryKey(first + static_cast<std::int32_t>(i)), slot);
      }
    }
  });
}

bool TCursorFilters::ReadInView(std::int32_t slot, std::vector<std::uint8_t>& record) {
  // A slot without a valid copy is read from the table, so the copies save reads but are never
  // required.
  if (row_copies_.Find(slot, visible_.Generation(), record)) return true;
  return ReadRecord(slot, record);
}

bool TCursorFilters::RecordsInIndexOrder(std::int32_t index_number,
                                         std::vector<std::int32_t>& records) {
  const TVisibleKeys* keys = VisibleKeys(index_number);
  // Null covers no active filter, a build in progress, no index and the text index. An empty view
  // still returns true, with no records.
  if (keys == nullptr) return false;
  const std::span<const std::int32_t> listed = keys->Records();
  records.assign(listed.begin(), listed.end());
  return true;
}

// --- The cursor's hooks -----------------------------------------------------------------------

const TVisibleKeys* TCursorFilters::VisibleKeys(std::int32_t index_number) {
  if (!filtered_ || building_ || index_number == TDataCursor::kNoIndex) return nullptr;
  // Calls Rebuild and not Apply, so the cursor is not moved to the beginning in the middle of its
  // own navigation.
  if (stale_ || !RangeMatchesBuild()) Rebuild(nullptr, true, kNone);
  // The list must not be built while filters are untested, as it would contain records they
  // reject.
  if (!deferred_.empty()) {
    const TFilterFlagScope building(building_);
    BuildDeferredFilters();
  }
  // Also true after a rebuild that left the list marked with -1, which is how a postponed list
  // gets built.
  if (visible_.IndexNumber() != index_number) BuildKeyList(index_number);
  // The caller's writes will leave the list as it is: a walk still to come would meet them.
  if (HoldViewThroughWrites) visible_.FindAll();
  return visible_layout_ ? &visible_ : nullptr;
}

// Builds the record's key for the index the range was built on, which need not be the active one
// now. Both bounds are inclusive: with 10 to 20, keys 10 and 20 are in range. An empty bound is
// open.
bool TCursorFilters::InRange(std::span<const std::uint8_t> record) const {
  if (!range_active_) return true;
  const TKeyLayout layout = IndexKeyLayout(cursor_, range_index_);
  std::vector<std::uint8_t> key(static_cast<std::size_t>(layout.KeySize()), 0);
  layout.BuildKey(record, key);
  const std::int32_t size = layout.KeySize();
  return (range_start_.empty() || layout.CompareKeys(key.data(), range_start_.data(), size) >= 0) &&
         (range_end_.empty() || layout.CompareKeys(key.data(), range_end_.data(), size) <= 0);
}

bool TCursorFilters::RecordPasses(std::int32_t record_number,
                                  std::span<const std::uint8_t> record) {
  const std::int32_t slots = SlotCount();
  if (slots == 0 || record_number < 1 || record_number > slots) return false;
  // Grows the bitmaps for a record added since the build, for example from 100 to 101 bits, and
  // never shrinks them.
  cursor_bitmap_.SetBitCount(std::max(cursor_bitmap_.Count(), slots));
  range_bitmap_.SetBitCount(std::max(range_bitmap_.Count(), slots));
  // RemoveRecordFromFilters passes an empty span, which counts as deleted and clears the record's
  // bit in every active filter.
  const bool deleted = record.empty() || record[0] == kRecordDeleted;
  bool passes = !deleted;
  if (deleted) {
    range_bitmap_.Exclude(record_number);
    for (const auto& filter : filters_) {
      if (filter->Active()) filter->RemoveRecord(record_number);
    }
  } else {
    if (range_active_) {
      passes = InRange(record);
      if (passes) {
        range_bitmap_.Include(record_number);
      } else {
        // The range keeps its own bit apart from the filters' bits, because later combinations
        // start from the range bitmap.
        range_bitmap_.Exclude(record_number);
      }
    }
    // Every active filter tests the record, so that each keeps its own bit current.
    for (const auto& filter : filters_) {
      if (filter->Active() && !filter->TestRecord(record_number, record)) passes = false;
    }
  }
  if (passes) {
    cursor_bitmap_.Include(record_number);
  } else {
    cursor_bitmap_.Exclude(record_number);
  }
  return passes;
}

// The bounds test lets callers ask about a record newer than the bitmap, which counts as not in
// view.
bool TCursorFilters::InView(std::int32_t record_number) const {
  return record_number >= 1 && record_number <= cursor_bitmap_.Count() &&
         cursor_bitmap_.IsSet(record_number);
}

void TCursorFilters::UpdateFilterBitsForRecord(std::int32_t record_number,
                                               std::span<const std::uint8_t> record) {
  // Copies and kept values hold the old contents of the record, so they go even when the view
  // itself is held through writes.
  row_copies_.Clear();
  DropKeptValues();
  if (!filtered_ || HoldViewThroughWrites) return;
  // Must be read before RecordPasses overwrites the bit. With a count of 10, a visible record that
  // now fails gives 9, one that newly passes gives 11, and no change leaves 10.
  const bool was_visible = InView(record_number);
  const bool visible = RecordPasses(record_number, record);
  filtered_count_ += (visible ? 1 : 0) - (was_visible ? 1 : 0);
}

void TCursorFilters::RemoveRecordFromFilters(std::int32_t record_number) {
  row_copies_.Clear();
  DropKeptValues();
  if (!filtered_ || HoldViewThroughWrites) return;
  const bool was_visible = InView(record_number);
  // The empty record always fails, so the count can only drop, and only if the record was visible
  // before.
  RecordPasses(record_number, {});
  if (was_visible) --filtered_count_;
}

void TCursorFilters::UpdateFilteredKeyList(std::int32_t record_number,
                                           std::span<const std::uint8_t> new_record,
                                           std::span<const std::uint8_t> old_record) {
  static_cast<void>(old_record);  // the list finds the old key by its record
  row_copies_.Clear();
  // Without a layout there is no list to correct; one built later takes its records from the
  // updated bitmap.
  if (!filtered_ || !visible_layout_ || HoldViewThroughWrites) return;
  // Removed even if the record stays in view, because its new key may belong at another place in
  // the list.
  visible_.RemoveRecord(record_number);
  // Relies on the record's bit being current, so UpdateFilterBitsForRecord or
  // RemoveRecordFromFilters has to run first for the same write. A removed record ends here,
  // before its contents are used.
  if (!InView(record_number)) return;
  std::vector<std::uint8_t> key(static_cast<std::size_t>(visible_layout_->KeySize()), 0);
  visible_layout_->BuildKey(new_record, key);
  visible_.Insert(*visible_layout_, key.data(), record_number);
}

}  // namespace dbe
