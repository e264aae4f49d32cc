// The filters of one cursor: at most 64 filter objects (expression filters before record-callback
// and SQL filters), the bitmap of the key range, their combination (the records the cursor
// shows) and the visible keys in the active index's order through which the cursor navigates,
// found along the index as far as navigation reads them when the view is too wide to sort.
// Installed on the cursor (which owns it) by the first AddFilter; closing the cursor frees it
// with its filters. Used from the cursor's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dbengine/core/base/data_bitmap.h"
#include "dbengine/core/cursor/cursor_filter_hooks.h"
#include "dbengine/filters/column_value_cache.h"
#include "dbengine/filters/cursor_column_reader.h"
#include "dbengine/filters/cursor_text_host.h"
#include "dbengine/filters/filter.h"
#include "dbengine/filters/view_row_copies.h"
#include "dbengine/filters/visible_key_walk.h"

namespace dbe {

class TDataCursor;
class TExpressionHost;
class TRecordRunReader;

class TCursorFilters final : public TCursorFilterHooks {
 public:
  static constexpr std::size_t kMaxFilters = 64;

  explicit TCursorFilters(TDataCursor& cursor);
  // The cursor's filters, installed when it has none yet. Requires: an open cursor.
  static TCursorFilters& Of(TDataCursor& cursor);

  TDataCursor& Cursor() const { return cursor_; }
  TCursorColumnReader& Columns() { return columns_; }
  // Answers TEXTSEARCH and TEXTOCCURS during record tests: the cursor's word rules unless
  // replaced (not owned); null answers none.
  TExpressionHost* Host = &text_host_;
  // Off: filters added afterwards test every record instead of using indexes (a check of the
  // optimizer's answers against plain evaluation).
  bool OptimizeFilters = true;
  // On: building a bitmap neither builds the visible-key list nor repositions the cursor; the
  // list is built when navigation first asks for it, and the caller positions the cursor before
  // it reads. For a caller that reads through WalkInIndexOrder and stops early.
  bool DeferKeyList = false;
  // On: the caller reads every record in view (a canned result's source table), so a key list
  // for a small view is built from those records, sorted, instead of from a walk over the whole
  // index: the records are read anyway.
  bool ReadsEveryRecord = false;
  // On: activating a filter whose bitmap would read records leaves it with every bit set, and
  // WalkInIndexOrder tests it on each record it meets instead, so that a caller that stops after
  // a few records reads only those. After WalkTestLimit such tests (0: a sixteenth of the
  // table's slots, at least 64) the walk builds the bitmaps whole and goes on with them;
  // navigation builds them before it first asks for the key list. For a caller that reads only
  // through WalkInIndexOrder, with DeferKeyList.
  bool TestWhileWalking = false;
  std::int32_t WalkTestLimit = 0;
  // On: record scans keep the column values their trees read (TColumnValueCache) and test
  // from them while the table stays as it was (its change counters and slot count unchanged),
  // so a view filtered again and again stops reading whole records. For a dataset's filter.
  bool KeepValues = false;
  // On: the cursor's own writes leave the bitmaps, the count and the key list as they were, so
  // that a walk over the view goes on from where it stands. For a data change that walks the
  // view forwards, writes only the row it stands on and drops its filters when it ends.
  bool HoldViewThroughWrites = false;
  // The kept values, for their figures.
  const TColumnValueCache& KeptValues() const { return values_; }

  // --- The filter list -----------------------------------------------------------------------
  // A filter from the text (parsed), an already parsed tree, or a record callback, inserted
  // inactive: evaluate-last filters at the end, the others before the first evaluate-last one.
  // 9482 past 64 filters; 10051 for parse and verification errors, a non-boolean expression
  // and a filter with neither text, tree nor callback.
  TFilter& AddFilter(void* user_data, std::string_view text, std::unique_ptr<TExpToken> tree,
                     TFilterRecordCallback callback, bool evaluate_last, bool estimate,
                     bool case_insensitive, bool no_partial_compare);
  // A filter over a tree a remote client prepared (the serving side): its columns are bound
  // again to this table (BindReceivedFilterExpression), then it is inserted as AddFilter does.
  TFilter& AddReceivedFilter(std::unique_ptr<TExpToken> tree, bool evaluate_last, bool estimate);
  // null: every filter. 10050 for a filter not in the list (after the flags are recomputed).
  void DropFilter(TFilter* filter);
  // Activating builds the filter's bitmap (every active one's for null) and applies the
  // combination; deactivating leaves the bitmap out of it. Both reposition before the first
  // record.
  void ActivateFilter(TFilter* filter);
  void DeactivateFilter(TFilter* filter);
  // Evaluates the outer values of the filter's tree again through the context, rebuilds its
  // bitmap and the combination and repositions.
  void ModifyFilter(TFilter& filter, const TEvaluationContext& outer);
  // Drops old (when given) and activates added, already in the list, in one rebuild. With
  // narrows the caller vouches that every record passing added passes old too: while old's
  // bitmap still describes the table (no write to its files since that build, the same range),
  // added then tests only the records old passed instead of every record. 10050 for a filter
  // not in the list.
  void ReplaceFilter(TFilter* old, TFilter& added, bool narrows);
  // An active filter is a record callback: the cursor then refreshes the view on every read.
  bool HasActiveCallbackFilter() const override;
  // The bitmaps, their combination and the filters' estimates still describe the table: no
  // write reached it since their build, the range is the one they were built for and no filter
  // waits to be tested while walking. Takes the table's read, which brings in other processes'
  // changes first.
  bool ViewStillHolds();
  // The change counters of the table's files and its slot count: equal values mean that no
  // write reached the table in between.
  struct TTableState {
    std::int32_t data_changes = 0;
    std::int32_t index_changes = 0;
    std::int32_t blob_changes = 0;
    std::int32_t slots = 0;
    bool operator==(const TTableState&) const = default;
  };
  // As this process last read the headers: current under the table's read.
  TTableState CurrentTableState() const;
  // Counts the changes of the filter list and of its filters' activity and values, so that a
  // caller can tell that the filters it left are still as it left them.
  std::uint64_t ListChanges() const { return list_changes_; }
  std::int32_t FilterCount() const { return static_cast<std::int32_t>(filters_.size()); }
  TFilter& FilterAt(std::int32_t position) { return *filters_.at(static_cast<std::size_t>(position)); }

  // At least one filter is active.
  bool Filtered() const { return filtered_; }
  // Records that pass the range and every active filter.
  std::int32_t FilteredCount() const { return filtered_count_; }
  // Seconds the last activation's bitmap builds took.
  double FilterDuration() const { return duration_seconds_; }
  const TDataBitmap& CursorBitmap() const { return cursor_bitmap_; }

  // The records in view in the order of the index (backwards on request): from the key list
  // when it is built for that index, else found by stepping along the index and testing the
  // combined bitmap, so that a caller that stops after a few records reads only the keys up to
  // them instead of building the whole key list. visit gets each record as ReadRecord gives it
  // and returns false to stop. Returns the keys (or list entries) stepped over. Without an
  // active filter every key's record is given, its slot in its prefix as a cursor step gives it.
  // Records are read into into where given (visit's span is then its bytes; visit may swap its
  // storage away), else into a buffer of the walk's own.
  // Requires: a local cursor with an active filter or no range; the caller holds the table's
  // read.
  std::int64_t WalkInIndexOrder(
      std::int32_t index_number, bool backward,
      const std::function<bool(std::span<const std::uint8_t> record)>& visit,
      std::vector<std::uint8_t>* into = nullptr);

  // The record of the first key of each run of keys equal over their first compared_length
  // bytes, in the index's order, with the run's key count: what a grouping by the index's
  // first field needs without reading every record. Filters play no part.
  // Requires: a local cursor; the caller holds the table's read.
  void VisitKeyRunRecords(
      std::int32_t index_number, std::int32_t compared_length,
      const std::function<void(std::span<const std::uint8_t> record, std::int32_t keys)>& visit);

  // Puts the record numbers in view in the order of the index (its key list, built when
  // missing) into records; false when the view keeps no key list for it. The caller's vector is
  // refilled, so a join's inner table allocates once. Requires: a local cursor; the caller holds
  // the table's read.
  bool RecordsInIndexOrder(std::int32_t index_number, std::vector<std::int32_t>& records);
  // Reads the record of the slot as the cursor gives it; false for a deleted record. A small
  // view built for a reader of every record keeps the records its key list was built from, and
  // they are given from there. Requires: the caller holds the table's read.
  bool ReadInView(std::int32_t slot, std::vector<std::uint8_t>& record);

  // --- Services of the filter objects ---------------------------------------------------------
  // Reads the records (every one in full mode, after setting every bit; only those whose bit
  // is set in kFilterTestMode) and clears the bits of deleted records and of records that fail
  // the tree or the callback. A record changed meanwhile (8708) drops out. The table read is
  // given up every max(1, n / MaxReadLockCount) records so that writers get in.
  void ScanFilterRecords(TDataBitmap& bitmap, TExpToken* tree, TFilterRecordCallback callback,
                         void* user_data, std::int32_t mode);
  // Clears the bits of deleted records, with the same lock cycling.
  void RemoveDeletedFromBitmap(TDataBitmap& bitmap);
  // Whether the record passes the callback or the tree.
  bool EvaluateRecordFilter(std::span<const std::uint8_t> record, std::int32_t record_number,
                            TFilterRecordCallback callback, void* user_data, TExpToken* tree);
  // The context that folds a column-free node.
  TEvaluationContext ConstantContext();
  std::int32_t SlotCount() const;

  // --- The cursor's hooks --------------------------------------------------------------------
  const TVisibleKeys* VisibleKeys(std::int32_t index_number) override;
  bool RecordPasses(std::int32_t record_number, std::span<const std::uint8_t> record) override;
  void UpdateFilterBitsForRecord(std::int32_t record_number,
                                 std::span<const std::uint8_t> record) override;
  void RemoveRecordFromFilters(std::int32_t record_number) override;
  void UpdateFilteredKeyList(std::int32_t record_number, std::span<const std::uint8_t> new_record,
                             std::span<const std::uint8_t> old_record) override;
  void TableChanged() override {
    stale_ = filtered_;
    row_copies_.Clear();
    DropKeptValues();
  }
  bool PassesRemoteCallback(std::span<const std::uint8_t> record, std::int32_t value) override;
  bool ViewHeldThroughWrites() const override { return HoldViewThroughWrites; }
  bool Building() const override { return building_; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t PositionOf(const TFilter* filter) const;  // the count when not held
  // A remote cursor's filter gets its server copy (cursor_filters_remote.cpp).
  void AddOnServer(TFilter& filter, bool estimate);
  // The server's copy of a filter whose outer values changed is replaced by the refreshed one,
  // and activated again when the filter is active.
  void ReplaceOnServer(TFilter& filter);
  // Places the filter in the list: evaluate-last filters at the end, the others before the
  // first evaluate-last one.
  TFilter& Insert(std::unique_ptr<TFilter> filter);
  // The record's bit in the combined bitmap: it is in the filtered view.
  bool InView(std::int32_t record_number) const;
  void RecomputeFiltered();
  // The activation's work inside one table read: range, bitmaps (all active ones, or one, and
  // those after position left_from that only tested the records of the filters before them),
  // combination, key list, position.
  void Apply(TFilter* rebuild, bool rebuild_all, std::size_t left_from);
  void Rebuild(TFilter* rebuild, bool rebuild_all, std::size_t left_from);
  void BuildRangeBitmap();
  void BuildFilterBitmap(TFilter& filter);
  // Sets the filter's bitmap to the records its build would examine and returns the build's
  // mode.
  std::int32_t StartFilterBitmap(TFilter& filter);
  // Leaves the filter for the walk to test (TestWhileWalking).
  void DeferFilter(TFilter& filter);
  // Builds the deferred filters' bitmaps and the combination; the key list follows on demand.
  void BuildDeferredFilters();
  // The record passes every deferred filter; a failure clears its bit in the combination.
  bool PassesDeferredFilters(std::int32_t slot, std::span<const std::uint8_t> record);
  std::int32_t DeferredTestLimit() const;
  void CombineBitmaps();
  void BuildKeyList(std::int32_t index_number);
  bool RangeMatchesBuild() const;
  // The bitmaps still describe the table as it is now. Requires: the caller holds the read.
  bool BuildStillHolds() const;
  // The record's key in the range of the active index.
  bool InRange(std::span<const std::uint8_t> record) const;
  // WalkInIndexOrder without an active filter.
  std::int64_t WalkEveryRecord(
      std::int32_t index_number, bool backward,
      const std::function<bool(std::span<const std::uint8_t> record)>& visit,
      std::vector<std::uint8_t>& record);
  // Reads the record of the slot into record (the cursor's record size, computed fields
  // included); false for a deleted record.
  bool ReadRecord(std::int32_t slot, std::vector<std::uint8_t>& record);
  // Whether the record of the slot is there and passes test, which gets it as ReadRecord gives
  // it: the stored bytes themselves (from the runs when given and they have the slot, else
  // pinned in the cache) where they are exactly that; else the copy in record.
  bool TestStoredRecord(std::int32_t slot, std::vector<std::uint8_t>& record,
                        TRecordRunReader* runs,
                        const std::function<bool(std::span<const std::uint8_t>)>& test);
  // The kept values made ready for a scan of the tree (emptied when the table changed since
  // they were kept); null when the scan cannot use them.
  TColumnValueCache* KeptValuesFor(const TExpToken* tree);
  void DropKeptValues();
  // Whether the slot's record is there and passes the tree, from its kept row; a row not kept
  // yet is read (TestStoredRecord) and kept when it fits.
  bool TestKeptRecord(TColumnValueCache& values, std::int32_t slot,
                      std::vector<std::uint8_t>& record, TRecordRunReader* runs, TExpToken& tree);
  // Whether the values (of the kept fields, in their order) pass the tree.
  bool EvaluateValues(std::span<const TColumnValueCache::TValue> values, TExpToken& tree);
  // Gives the table read up and takes it again (no refresh: the scan handles changes itself),
  // except while a walk stands in the index.
  void CycleReadLock();

  TDataCursor& cursor_;
  TCursorColumnReader columns_;
  TCursorTextHost text_host_{cursor_};
  std::vector<std::unique_ptr<TFilter>> filters_;
  // Active filters whose bitmaps hold every candidate record, untested (TestWhileWalking).
  std::vector<TFilter*> deferred_;
  bool read_kept_ = false;  // a walk's navigator stands in the index: the read is not given up
  bool filtered_ = false;
  TDataBitmap cursor_bitmap_;
  TDataBitmap range_bitmap_;
  bool range_active_ = false;
  std::vector<std::uint8_t> range_start_;  // the range the bitmaps were built for
  std::vector<std::uint8_t> range_end_;
  std::int32_t range_index_ = -1;
  std::int32_t filtered_count_ = 0;
  TVisibleKeys visible_;
  TViewRowCopies row_copies_;  // of the records in visible_, for ReadsEveryRecord
  std::optional<TKeyLayout> visible_layout_;
  // Finds visible_'s later keys while it holds only its first ones (over visible_layout_).
  std::optional<TVisibleKeyWalk> key_walk_;
  bool stale_ = false;     // another session changed the table since the build
  std::optional<TTableState> built_state_;  // as the last build began
  // While ReplaceFilter narrows: the filter whose build starts from the bits of seed_.
  const TFilter* seeded_ = nullptr;
  const TDataBitmap* seed_ = nullptr;
  bool building_ = false;  // a build is running: navigation keeps the last list meanwhile
  std::uint64_t list_changes_ = 0;
  double duration_seconds_ = 0;
  TColumnValueCache values_;
  std::optional<TTableState> values_state_;  // the table as values_ were read from it
  std::vector<TColumnValueCache::TValue> row_values_;  // the record's values: storage reused
};

}  // namespace dbe
