// Lookups by key for the query language (joins, grouping, TOP) and the filter optimizer's walk
// that marks the records of a key range in a bitmap.
#include <vector>

#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

bool TDataCursor::FindRecordByKey(std::span<const std::uint8_t> values,
                                  std::span<std::uint8_t> output) {
  TReadScope read(*this);
  std::vector<std::uint8_t> key(static_cast<std::size_t>(GetKeySize()), 0);
  BuildKey(values, key);
  if (!SeekExactKey(key.data())) return false;
  LoadCurrentRecord();
  CopyCurrentRecord(output);
  return true;
}

bool TDataCursor::SeekExactKey(const std::uint8_t* key) {
  // A key built from values carries no RecordID of its own: an index that is not unique is
  // searched by its field values, landing on the first record that has them.
  const auto fields = static_cast<std::int32_t>(key_layout_->Fields().size());
  const std::int32_t length = key_layout_->Unique() ? GetKeySize() : KeyFieldsLength(fields);
  return Navigator().Seek(key, length, false);
}

void TDataCursor::FindKeyPartial(std::span<const std::uint8_t> values, std::int32_t field_count) {
  TReadScope read(*this);
  std::vector<std::uint8_t> key(static_cast<std::size_t>(GetKeySize()), 0);
  BuildKey(values, key);
  const auto fields = static_cast<std::int32_t>(key_layout_->Fields().size());
  if (field_count > 0 && field_count < fields) FillKeyLowest(key, KeyFieldsLength(field_count));
  // The full key is searched with nearest match as well: the caller asks where a record with
  // these values stands, also when none is there yet.
  SeekKey(key.data(), true, false);
  LoadCurrentRecord();
  SkipFilteredRecords();
}

void TDataCursor::SkipFilteredRecords() {
  TIndexNavigator& navigator = Navigator();
  while (navigator.HasCurrent() && !navigator.Eof() && !RecordPassesFilters(CurrentRecord())) {
    navigator.MoveBy(1);
    LoadCurrentRecord();
  }
  if (navigator.Eof() && navigator.VisibleCount() > 0) {
    navigator.MoveToLast();
    LoadCurrentRecord();
    while (navigator.HasCurrent() && !navigator.Bof() && !RecordPassesFilters(CurrentRecord())) {
      navigator.MoveBy(-1);
      LoadCurrentRecord();
    }
  }
}

bool TDataCursor::MarkRecordsUpToKey(std::int32_t page, std::int32_t entry, TDataBitmap& bitmap,
                                     const std::uint8_t* end_key, std::int32_t end_length) {
  Navigator();
  TIndexFile& index_file = table_->IndexFile();
  const auto index = static_cast<std::uint8_t>(active_index_);
  // Each leaf is met once on a sound level: more pages than the file holds means a loop.
  const std::int32_t page_limit = index_file.GetLastBufferNumber();
  std::int32_t number = page;
  for (std::int32_t pages = 0; number != 0; ++pages) {
    if (pages >= page_limit) index_file.RaiseCorrupt();
    std::optional<TIndexPageHandle> leaf =
        TIndexPageHandle::TryRead(index_file, this, index, number);
    if (!leaf) return false;
    TPage& current = **leaf;
    if (current.EntryCount() == 0 || !IsLeafPageType(current.PageType())) {
      index_file.RaiseCorrupt();
    }
    for (std::int32_t n = std::max(entry, 1); n <= current.EntryCount(); ++n) {
      if (key_layout_->CompareKeys(current.GetEntryKey(n), end_key, end_length) > 0) return true;
      const std::int32_t record = current.GetReference(n);
      if (record < 1 || record > bitmap.Count()) index_file.RaiseCorrupt();
      bitmap.Include(record);
    }
    entry = 1;
    number = current.NextPage();
  }
  return true;
}

}  // namespace dbe
