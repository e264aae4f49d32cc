// Record scans of the filter objects: reading records in slot order under the table read, with
// the read given up at intervals so that writers get in.
#include <algorithm>
#include <functional>
#include <optional>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/filters/record_run_reader.h"
#include "dbengine/sql/expression_tree_search.h"
#include "dbengine/sql/node_values.h"
#include "dbengine/sql/value_conversion.h"

namespace dbe {

TEvaluationContext TCursorFilters::ConstantContext() {
  return TEvaluationContext{nullptr, nullptr, nullptr, cursor_.Locale(), Host};
}

void TCursorFilters::CycleReadLock() {
  if (read_kept_) return;
  cursor_.ReadUnlockTable();
  cursor_.ReadLockTableUnchecked();
}

bool TCursorFilters::ReadRecord(std::int32_t slot, std::vector<std::uint8_t>& record) {
  const auto size = static_cast<std::size_t>(cursor_.GetRecordSize());
  record.resize(size);
  // Only read, and copied at once: the cached record unpinned, no pre-image for a write under way.
  TDataFile& file = cursor_.Table()->DataFile();
  bool deleted = false;
  CopyStoredRecord(file, slot, [&](std::span<const std::uint8_t> bytes) {
    if (bytes.size() < static_cast<std::size_t>(kRecordPrefixSize)) file.RaiseCorrupt();
    deleted = bytes[kStatusAt] == kRecordDeleted;
    if (!deleted) CopyRecordImage(bytes, record);
  });
  if (deleted) return false;
  cursor_.ComputeFields(record);
  return true;
}

bool TCursorFilters::TestStoredRecord(
    std::int32_t slot, std::vector<std::uint8_t>& record, TRecordRunReader* runs,
    const std::function<bool(std::span<const std::uint8_t>)>& test) {
  const auto size = static_cast<std::size_t>(cursor_.GetRecordSize());
  const bool as_stored = !cursor_.Fields().HasComputedFields;
  if (runs != nullptr && as_stored) {
    const std::span<const std::uint8_t> bytes = runs->Stored(slot);
    if (bytes.size() >= size && bytes.size() >= static_cast<std::size_t>(kRecordPrefixSize)) {
      return bytes[kStatusAt] != kRecordDeleted && test(bytes.first(size));
    }
  }
  {
    const TRecordHandle stored(cursor_.Table()->DataFile(), slot);
    if (stored->GetRecordStatus() == kRecordDeleted) return false;
    const std::span<const std::uint8_t> bytes = stored.Bytes();
    // The usual record is tested where the cache holds it: a copy of the whole record per row
    // would cost more than the test of the few fields a filter reads.
    if (as_stored && bytes.size() >= size) return test(bytes.first(size));
  }
  return ReadRecord(slot, record) && test(record);
}

bool TCursorFilters::EvaluateRecordFilter(std::span<const std::uint8_t> record,
                                          std::int32_t record_number,
                                          TFilterRecordCallback callback, void* user_data,
                                          TExpToken* tree) {
  if (callback != nullptr) {
    return callback(user_data, static_cast<std::int32_t>(record.size()), record.data(),
                    record_number);
  }
  if (tree == nullptr) return true;
  EvaluateExpression(*tree, columns_.Context(record, Host));
  return tree->IsNull == 0 && NormalizeBoolean(ReadWord(*tree)) != 0;
}

void TCursorFilters::DropKeptValues() {
  values_state_.reset();
  values_.Clear();
}

TColumnValueCache* TCursorFilters::KeptValuesFor(const TExpToken* tree) {
  // An exclusive table's counters may lag behind its writes; computed fields are not stored.
  if (!KeepValues || tree == nullptr || cursor_.IsRemote() || cursor_.Table() == nullptr ||
      cursor_.Table()->Exclusive || cursor_.Fields().HasComputedFields) {
    return nullptr;
  }
  std::vector<std::uint16_t> fields;
  bool unbound = false;
  ContainsNodeWhere(tree, [&](const TExpToken& node) {
    if (node.Kind == kKindColumn) {
      unbound = unbound || node.FieldNo <= 0;
      if (node.FieldNo > 0) fields.push_back(static_cast<std::uint16_t>(node.FieldNo));
    }
    return false;
  });
  if (unbound) return nullptr;
  const TTableState state = CurrentTableState();
  if (values_state_ != state) {
    values_.Clear();
    values_state_ = state;
  }
  values_.Cover(fields);
  return &values_;
}

bool TCursorFilters::EvaluateValues(std::span<const TColumnValueCache::TValue> values,
                                    TExpToken& tree) {
  struct TGiven {
    TCursorFilters& filters;
    std::span<const TColumnValueCache::TValue> values;
  } given{*this, values};
  const TEvaluateColumnCallback fill = [](void* owner, const void*, TExpToken& column) {
    auto& self = *static_cast<TGiven*>(owner);
    // Every column of the tree is kept: KeptValuesFor covered them.
    const std::optional<std::size_t> position =
        self.filters.values_.PositionOf(static_cast<std::uint16_t>(column.FieldNo));
    self.filters.columns_.PutValue(self.values[*position], column);
  };
  EvaluateExpression(tree, TEvaluationContext{&given, &given, fill, cursor_.Locale(), Host, true});
  return tree.IsNull == 0 && NormalizeBoolean(ReadWord(tree)) != 0;
}

bool TCursorFilters::TestKeptRecord(TColumnValueCache& values, std::int32_t slot,
                                    std::vector<std::uint8_t>& record, TRecordRunReader* runs,
                                    TExpToken& tree) {
  if (const std::optional<TColumnValueCache::TRow> row = values.Find(slot)) {
    if (row->Deleted()) return false;
    row->Values(row_values_);
    return EvaluateValues(row_values_, tree);
  }
  bool read = false;
  const bool passes = TestStoredRecord(
      slot, record, runs, [&](std::span<const std::uint8_t> bytes) {
        read = true;
        row_values_.clear();
        columns_.ReadValues(bytes, values.Fields(), [&](const TColumnValueCache::TValue& value) {
          row_values_.push_back(value);
        });
        // A row that does not fit is tested all the same, from the values just read.
        values.Keep(slot, row_values_);
        return EvaluateValues(row_values_, tree);
      });
  // Only a deleted record is never tested.
  if (!read) values.KeepDeleted(slot);
  return passes;
}

void TCursorFilters::ScanFilterRecords(TDataBitmap& bitmap, TExpToken* tree,
                                       TFilterRecordCallback callback, void* user_data,
                                       std::int32_t mode) {
  const std::int32_t total = mode == kFilterTestMode ? bitmap.CountSet() : bitmap.Count();
  if (mode != kFilterTestMode) bitmap.SetAll();
  const std::int32_t lock_count =
      std::max<std::int32_t>(1, cursor_.GetSession().DataEngine().MaxReadLockCount);
  const std::int32_t interval = std::max(1, total / lock_count);
  std::vector<std::uint8_t> record;
  // A scan of most records reads them in runs past the cache; a test of a few reads just those.
  std::optional<TRecordRunReader> runs;
  if (total >= bitmap.Count() / 4) runs.emplace(cursor_.Table()->DataFile());
  std::int32_t done = 0;
  std::int32_t slot = 0;
  // Made once: a test made per record would allocate for its captures each time.
  const std::function<bool(std::span<const std::uint8_t>)> test =
      [&](std::span<const std::uint8_t> bytes) {
        return EvaluateRecordFilter(bytes, slot, callback, user_data, tree);
      };
  TColumnValueCache* kept = callback == nullptr ? KeptValuesFor(tree) : nullptr;
  // The BLOB read-ahead looks at the run's next records, which the cache does not hold.
  class TScanRecords {
   public:
    TScanRecords(TDataCursor& cursor, std::optional<TRecordRunReader>& runs) : cursor_(cursor) {
      if (runs) {
        cursor_.SetScanRecords(
            [&runs](std::int32_t at, std::int32_t most) { return runs->HeldFrom(at, most); });
      }
    }
    ~TScanRecords() {
      cursor_.SetScanRecords({});
      cursor_.SetScanSlot(0);
    }
    TScanRecords(const TScanRecords&) = delete;
    TScanRecords& operator=(const TScanRecords&) = delete;

   private:
    TDataCursor& cursor_;
  };
  const TScanRecords scan_records(cursor_, runs);
  while (bitmap.FindNext(slot)) {
    bool passes = false;
    cursor_.SetScanSlot(slot);
    try {
      passes = kept != nullptr
                   ? TestKeptRecord(*kept, slot, record, runs ? &*runs : nullptr, *tree)
                   : TestStoredRecord(slot, record, runs ? &*runs : nullptr, test);
    } catch (const ELEDRAEngineError& error) {
      // A record another session changed under the scan drops out of the result.
      if (error.ErrorCode() != LEDRA_KEYORRECDELETED) throw;
    }
    if (!passes) bitmap.Exclude(slot);
    if (++done % interval == 0) {
      CycleReadLock();
      if (runs) runs->Forget();
    }
  }
}

void TCursorFilters::RemoveDeletedFromBitmap(TDataBitmap& bitmap) {
  const std::int32_t lock_count =
      std::max<std::int32_t>(1, cursor_.GetSession().DataEngine().MaxReadLockCount);
  const std::int32_t interval = std::max(1, bitmap.CountSet() / lock_count);
  std::int32_t done = 0;
  for (std::int32_t slot = 0; bitmap.FindNext(slot);) {
    bool deleted = false;
    {
      const TRecordHandle stored(cursor_.Table()->DataFile(), slot);
      deleted = stored->GetRecordStatus() == kRecordDeleted;
    }
    if (deleted) bitmap.Exclude(slot);
    if (++done % interval == 0) CycleReadLock();
  }
}

}  // namespace dbe
