// The view in the order of one index: the key list's records when it is built for that index,
// else a walk along the index's leaves, the combined bitmap deciding which are in view and the
// deferred filters testing the records it lets through (every record is in view without an
// active filter); and the records that head the index's runs of equal keys. The walks select
// no index on the cursor: the active index's layout serves a walk along that index.
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/filters/filter_flag_scope.h"
#include "dbengine/filters/index_tree_walks.h"
#include "dbengine/filters/index_range.h"

namespace dbe {

std::int64_t TCursorFilters::WalkInIndexOrder(
    std::int32_t index_number, bool backward,
    const std::function<bool(std::span<const std::uint8_t> record)>& visit,
    std::vector<std::uint8_t>* into) {
  std::vector<std::uint8_t> own;
  std::vector<std::uint8_t>& record = into != nullptr ? *into : own;
  if (!filtered_) return WalkEveryRecord(index_number, backward, visit, record);
  if (stale_ || !RangeMatchesBuild()) Rebuild(nullptr, true, kNone);
  // Once every record in view has been met, the rest of the index holds none.
  std::int32_t left = cursor_bitmap_.CountSet();
  if (left == 0) return 0;
  std::int64_t stepped = 0;
  if (visible_layout_ && visible_.IndexNumber() == index_number) {
    // The key list is at hand: its records, without a descent per step.
    if (HoldViewThroughWrites) visible_.FindAll();
    const std::int32_t count = visible_.Count();
    for (std::int32_t i = 0; i < count; ++i) {
      ++stepped;
      const std::int32_t slot = visible_.Record(backward ? count - i : i + 1);
      if (ReadInView(slot, record) && !visit(record)) break;
    }
    return stepped;
  }
  std::optional<TKeyLayout> made;
  const TKeyLayout& layout = IndexKeyLayout(cursor_, index_number, made);
  // Deferred filters are tested on the records met, up to the limit; past it their bitmaps are
  // built whole and the walk goes on with the combination.
  std::int32_t tests_left = DeferredTestLimit();
  std::int32_t passed = 0;
  const auto visit_slot = [&](std::int32_t slot) {
    --left;
    if (ReadRecord(slot, record)) {
      const bool tested = !deferred_.empty();
      if (!tested || PassesDeferredFilters(slot, record)) {
        ++passed;
        if (!visit(record)) return false;
      }
      if (tested && --tests_left == 0) {
        // The walk stands in the index: the builds keep the table read throughout.
        const TFilterFlagScope kept(read_kept_);
        BuildDeferredFilters();
        left = cursor_bitmap_.CountSet() - passed;
      }
    }
    return left > 0;
  };
  // A block of keys at a time: the keys out of view, most of them in a narrow view, cost a bit
  // test each in a loop that does nothing else.
  VisitLeafReferenceBlocks(
      cursor_.Table()->IndexFile(), layout, backward, [&](std::span<const std::int32_t> block) {
        while (!block.empty()) {
          const std::size_t found = cursor_bitmap_.FindFirstSet(block);
          stepped += static_cast<std::int64_t>(found);
          if (found == block.size()) break;
          ++stepped;
          const std::int32_t slot = block[found];
          block = block.subspan(found + 1);
          if (!visit_slot(slot)) return false;
        }
        return true;
      });
  return stepped;
}

// No bitmap to build or test: each key's record in turn, as a step of the cursor reads it.
std::int64_t TCursorFilters::WalkEveryRecord(
    std::int32_t index_number, bool backward,
    const std::function<bool(std::span<const std::uint8_t> record)>& visit,
    std::vector<std::uint8_t>& record) {
  std::optional<TKeyLayout> made;
  const TKeyLayout& layout = IndexKeyLayout(cursor_, index_number, made);
  std::int64_t stepped = 0;
  VisitLeafReferenceBlocks(
      cursor_.Table()->IndexFile(), layout, backward, [&](std::span<const std::int32_t> block) {
        for (const std::int32_t slot : block) {
          ++stepped;
          if (!ReadRecord(slot, record)) continue;
          WriteInt32LE(slot, std::span(record).subspan(kPrefixValueAt, 4));
          if (!visit(record)) return false;
        }
        return true;
      });
  return stepped;
}

void TCursorFilters::VisitKeyRunRecords(
    std::int32_t index_number, std::int32_t compared_length,
    const std::function<void(std::span<const std::uint8_t> record, std::int32_t keys)>& visit) {
  std::optional<TKeyLayout> made;
  const TKeyLayout& layout = IndexKeyLayout(cursor_, index_number, made);
  TIndexFile& file = cursor_.Table()->IndexFile();
  std::vector<std::uint8_t> record;
  VisitKeyRuns(file, layout, compared_length, [&](std::int32_t slot, std::int32_t keys) {
    // The index holds no key of a deleted record.
    if (!ReadRecord(slot, record)) file.RaiseCorrupt();
    visit(record, keys);
  });
}

}  // namespace dbe
