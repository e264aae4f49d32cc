// SELECT execution: the live result's filters, or the canned result's rows in plain, DISTINCT
// or grouped mode, the set operations and TOP.
#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/filters/cursor_column_reader.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/filters/expression_field_evaluator.h"
#include "dbengine/filters/index_range.h"
#include "dbengine/query/aggregate_state.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/join_plan.h"
#include "dbengine/query/query_plan.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/query/result_table.h"
#include "dbengine/query/result_row.h"
#include "dbengine/query/result_rows.h"
#include "dbengine/query/select_progress.h"
#include "dbengine/query/sub_query_values.h"
#include "dbengine/query/top_rows.h"
#include "dbengine/sql/assign_converted_value.h"
#include "dbengine/sql/expression_evaluator.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

// Keeps the result cursor's RecordID rule for one generation and puts the old rule back.
class TKeepRecordIDsScope {
 public:
  TKeepRecordIDsScope(TDataCursor& cursor, bool keep)
      : cursor_(cursor), old_(cursor.KeepRecordIDs) {
    cursor_.KeepRecordIDs = keep;
  }
  ~TKeepRecordIDsScope() { cursor_.KeepRecordIDs = old_; }
  TKeepRecordIDsScope(const TKeepRecordIDsScope&) = delete;
  TKeepRecordIDsScope& operator=(const TKeepRecordIDsScope&) = delete;

 private:
  TDataCursor& cursor_;
  bool old_;
};

// An AVG or STDDEV column's parts go to the hidden fields made for them: the count of values
// and, for STDDEV, their sum.
void PutAggregateParts(TDataCursor& cursor, const TResultField& column,
                       const TAggregateState& state, std::span<std::uint8_t> record) {
  if (column.AuxFieldNo1 != 0) {
    std::array<std::uint8_t, 4> count{};
    WriteInt32LE(static_cast<std::int32_t>(std::min<std::int64_t>(
                     state.Count(), std::numeric_limits<std::int32_t>::max())),
                 count);
    cursor.PutTableField(column.AuxFieldNo1, record, count);
  }
  if (column.AuxFieldNo2 != 0) {
    std::array<std::uint8_t, 8> sum{};
    WriteDoubleLE(state.Sum(), sum);
    cursor.PutTableField(column.AuxFieldNo2, record, sum);
  }
}

}  // namespace

// The canned result's row generation for one execution.
class TSelectExecution {
 public:
  explicit TSelectExecution(TDataQuery& query)
      : query_(query),
        cursor_(*query.ResultCursor),
        record_(static_cast<std::size_t>(cursor_.GetRecordSize())) {
    if (TResultRows::Holds(cursor_)) {
      waiting_ = std::make_unique<TResultRows>(cursor_, query.waiting_rows_room_);
    }
  }

  // False when the progress callback cancelled: the rows made so far stay in the result.
  bool Run();

 private:
  using Row = std::vector<std::unique_ptr<TExpToken>>;

  // Non-aggregate columns of the current source rows.
  void BuildRow(std::vector<std::uint8_t>& record);
  // The same into a record that holds the result's blank record already.
  void FillRow(std::span<std::uint8_t> record);
  // The row of the current source rows into the result: built in the room of the waiting rows
  // where rows wait and no TOP choice takes them first, else built and appended.
  void AddRow();
  // A non-aggregate column of the rows and, for a copied source field, its copy.
  struct RowColumn {
    TResultField* field;
    std::optional<TFieldCopy> copy;
  };
  // The columns BuildRow makes, resolved at the first row: the source cursors are open then.
  void ResolveRowColumns();
  void Append(std::vector<std::uint8_t>& record);
  // A plain or DISTINCT result of one table keyed on RecordID alone: its rows keep their
  // source rows' RecordIDs, so the result holds the source's identities in the source's order.
  bool KeepsSourceRecordIDs() const;
  // The driver's current row's RecordID into the row, where the result keeps them.
  void StampSourceRecordID(std::span<std::uint8_t> record) const;
  // The rows appended so far are in the table, for reading it back.
  void WriteOutRows();
  // The most rows generation makes (MAX ROWS, or TOP where it is applied then); INT32_MAX:
  // no limit.
  std::int32_t RowLimit() const;
  void ExecutePlain();
  // Plain mode with TOP over an index walk; see the definition.
  bool WalkEndsAtTop() const;
  // The walk of one local table, whose filters then find the rows in view along the index
  // without building the whole key list first.
  bool WalksFilterBitmap() const;
  // Whether each ORDER BY key of the walk belongs to one row at most: the ORDER BY covers a
  // unique index whole. The walk then needs no run of equal keys gathered before it stores.
  bool WalkKeysAreUnique() const;
  void ExecuteOrderedWalk();
  // The filtered rows of the one local source table in the index's order, read straight from
  // the filter's bitmap or key list instead of a navigation step per row: each row the per-row
  // conditions pass is put in the driver's buffer and handed to take, which returns false to
  // stop. With whole_table an unfiltered table's rows are read so too, a leaf's keys at a time,
  // for a walk that ends early: the walk holds the table's read throughout. False (nothing
  // read) where the source is not walked so: several tables, a remote table, no active filter
  // (without whole_table), no index order.
  // take is called straight, not through a function object: it runs once per row.
  template <typename Take>
  bool WalkFilteredRows(std::int32_t index, bool backward, bool whole_table, const Take& take);
  void ExecuteDistinct();
  // The DISTINCT rows of one table take the order of their first rows, which here no ORDER BY
  // index and no row limit depends on: the table's rows may come in any order. A TOP takes the
  // first rows of that same order (ties of an ORDER BY included), so it does not decide.
  bool RowsInAnyOrder() const;
  // A field of a source row that makes part of the DISTINCT key.
  struct KeyField {
    TSourceTable* table;
    std::int32_t field_no;
  };
  // The source fields whose bytes make the DISTINCT key, one per visible column, where each is
  // a plain copy of a source field into a result field of its type and size (so that their key
  // bytes are the result's): a duplicate row is then known before its row is built. Empty
  // where any visible column is made otherwise.
  std::vector<KeyField> SourceKeyFields() const;
  void ExecuteGrouped();
  // A grouped row in the making: the first row's columns and the aggregates' running values.
  struct GroupRow {
    std::vector<std::uint8_t> record;
    std::vector<TAggregateState> states;
  };
  // The index on the one GROUP BY column whose runs of equal keys are the groups, where the
  // groups need nothing but that column and COUNT(*): one local table, no WHERE and no row
  // limit, an integer-like column (its key bytes are equal exactly when the values are).
  std::optional<std::int32_t> GroupCountIndex() const;
  // The aggregates' values put in each group's row, then HAVING and the result.
  void FinishGroups(const std::vector<TResultField*>& aggregates, std::vector<GroupRow>& groups);
  // The groups from the index's runs of keys, one record read per group instead of every row.
  void CountGroupsFromIndex(std::int32_t index, const std::vector<TResultField*>& aggregates,
                            std::vector<GroupRow>& groups);
  // Post-aggregate columns of a finished group row, then HAVING: false drops the row.
  bool FinishGroupRow(std::vector<std::uint8_t>& record);
  void FinishRunningSums();
  void MergeSetOperations();
  void TrimToTop();
  // An ORDER BY no index gives, with TOP: only the TOP rows are kept while rows are made.
  bool KeepsOnlyTopRows() const;
  TEvaluationContext ResultContext(std::span<const std::uint8_t>& row);
  Row ReadRow(TDataCursor& cursor, TCursorColumnReader& reader,
              std::span<const std::uint8_t> record);
  std::string RowKey(const Row& row);
  bool TopAppliedWhileGenerating() const;

  TDataQuery& query_;
  TDataCursor& cursor_;
  std::vector<std::uint8_t> record_;
  // A copied column's value on its way into the row.
  std::vector<std::uint8_t> field_value_;
  std::optional<std::vector<RowColumn>> row_columns_;
  std::unique_ptr<TTopRows> top_rows_;
  // Rows on their way to the table, appended in batches; none where they cannot wait.
  std::unique_ptr<TResultRows> waiting_;
  // Set once the plan has its driver.
  std::optional<TSelectProgress> progress_;
  // Set for the one generation that keeps the source's RecordIDs.
  bool keep_source_ids_ = false;
};

void TSelectExecution::ResolveRowColumns() {
  row_columns_.emplace();
  for (const auto& field : query_.ResultFields) {
    if (field->AggregateKind != kAggregateNone || field->PostAggregate) continue;
    RowColumn column{field.get(), std::nullopt};
    if (!field->Computed && field->SourceTable != nullptr) {
      column.copy.emplace(*field->SourceTable->Cursor, field->SourceFieldNo, cursor_,
                          field->ResultFieldNo);
    }
    row_columns_->push_back(std::move(column));
  }
}

void TSelectExecution::BuildRow(std::vector<std::uint8_t>& record) {
  cursor_.InitRecord(record);
  FillRow(record);
}

void TSelectExecution::FillRow(std::span<std::uint8_t> record) {
  if (!row_columns_) ResolveRowColumns();
  for (const RowColumn& column : *row_columns_) {
    const TResultField& field = *column.field;
    if (column.copy) {
      const TSourceTable& table = *field.SourceTable;
      if (table.NullRow) {
        cursor_.PutTableField(field.ResultFieldNo, record, std::nullopt);
      } else {
        column.copy->Copy(table.RecordBuffer, record, field_value_);
      }
      continue;
    }
    EvaluateExpression(*field.Expression, query_.SourceContext());
    PutNodeValue(cursor_, field.ResultFieldNo, record, *field.Expression);
  }
}

void TSelectExecution::AddRow() {
  if (top_rows_ == nullptr && waiting_ != nullptr) {
    const std::span<std::uint8_t> row = waiting_->StartRow();
    FillRow(row);
    StampSourceRecordID(row);
    waiting_->FinishRow();
    return;
  }
  BuildRow(record_);
  StampSourceRecordID(record_);
  Append(record_);
}

bool TSelectExecution::KeepsSourceRecordIDs() const {
  if (query_.SourceTables.size() != 1 || query_.HasGroupBy || query_.IdentityQuery) return false;
  const TIndexDescriptor& primary = cursor_.GetIndexDesc(0);
  return primary.FieldCount == 1 && primary.FieldNumbers[0] == kRecordIDFieldNumber;
}

void TSelectExecution::StampSourceRecordID(std::span<std::uint8_t> record) const {
  if (!keep_source_ids_) return;
  const std::vector<std::uint8_t>& source = query_.SourceTables.front()->RecordBuffer;
  std::copy_n(source.begin() + kRecordIDAt, 4, record.begin() + kRecordIDAt);
}

void TSelectExecution::Append(std::vector<std::uint8_t>& record) {
  if (top_rows_ != nullptr) {
    top_rows_->Offer(record);
    return;
  }
  if (waiting_ != nullptr) {
    waiting_->Add(record);
    return;
  }
  cursor_.AppendRecord(record, false, false, true, true, false);
}

void TSelectExecution::WriteOutRows() {
  if (waiting_ != nullptr) waiting_->WriteOut();
}

bool TSelectExecution::TopAppliedWhileGenerating() const {
  return query_.TopCount >= 0 && query_.SetQueries.empty() && query_.Having == nullptr &&
         !query_.HasGroupBy && !query_.Distinct &&
         (!query_.HasOrderBy || query_.OrderByIndexed);
}

std::int32_t TSelectExecution::RowLimit() const {
  std::int32_t limit = std::numeric_limits<std::int32_t>::max();
  if (query_.MaxRowCount >= 0) limit = query_.MaxRowCount;
  if (TopAppliedWhileGenerating()) limit = std::min(limit, query_.TopCount);
  return limit;
}

bool TSelectExecution::WalkEndsAtTop() const {
  return query_.OrderByWalk && query_.TopCount >= 0 && query_.SetQueries.empty() &&
         query_.Having == nullptr && !query_.HasGroupBy && !query_.Distinct;
}

// Rows come in the order of the ORDER BY index, backwards where the index runs the other way.
// The rows of one ORDER BY key are stored in the index's forward order, as the sorting path
// stores them, and the walk ends with the key in which the TOP count is reached: the result's
// own order then decides which of those rows stay within TOP, exactly as when sorting it all.
bool TSelectExecution::WalksFilterBitmap() const {
  if (!WalkEndsAtTop() || query_.SourceTables.size() != 1) return false;
  const TDataCursor* cursor = query_.SourceTables.front()->Cursor.get();
  return cursor != nullptr && !cursor->IsRemote();
}

bool TSelectExecution::WalkKeysAreUnique() const {
  const TDataCursor& source = *query_.join_plan_->Driver().Cursor;
  const std::int32_t index = query_.OrderByWalkIndexNo;
  // As the descriptor says, the primary's too: a primary index stored without its unique flag
  // (reported by a check, not repaired) builds its keys with the record number and holds ties.
  return source.IsIndexUnique(index) &&
         query_.OrderByFields.size() >= source.GetIndexDesc(index).FieldCount;
}

template <typename Take>
bool TSelectExecution::WalkFilteredRows(std::int32_t index, bool backward, bool whole_table,
                                        const Take& take) {
  TJoinPlan& plan = *query_.join_plan_;
  TSourceTable& driver = plan.Driver();
  if (query_.SourceTables.size() != 1) return false;
  if (!driver.HasFilteredView(index) && !(whole_table && driver.HasWholeView(index))) {
    return false;
  }
  TDataCursor& source = *driver.Cursor;
  const TReadScope read(source);
  // The records are read straight into the driver's buffer.
  TCursorFilters::Of(source).WalkInIndexOrder(
      index, backward,
      [&](std::span<const std::uint8_t>) {
        driver.NullRow = false;
        return !plan.RowHolds() || take();
      },
      &driver.RecordBuffer);
  return true;
}

void TSelectExecution::ExecuteOrderedWalk() {
  TJoinPlan& plan = *query_.join_plan_;
  TSourceTable& driver = plan.Driver();
  const TDataCursor& source = *driver.Cursor;
  const bool backward = query_.OrderByWalkBackward;
  const std::int32_t key_length =
      source.GetKeyFieldsLength(static_cast<std::int32_t>(query_.OrderByFields.size()));
  const bool single_row_keys = WalkKeysAreUnique();
  // The keys of a walk whose keys may repeat; a unique key's walk compares none.
  const std::size_t key_size = single_row_keys ? 0 : static_cast<std::size_t>(source.GetKeySize());
  std::vector<std::uint8_t> key(key_size);
  std::vector<std::uint8_t> group_key(key.size());
  // Source records of the current key, in walk order; kept to be stored in index order. The
  // first group_rows entries are the group: the buffers stay from key to key, so that a row
  // costs a copy, not an allocation.
  std::vector<std::vector<std::uint8_t>> group;
  std::size_t group_rows = 0;
  std::vector<std::uint8_t> held;
  std::int32_t count = 0;
  const auto limit_reached = [&] {
    return query_.MaxRowCount >= 0 && count >= query_.MaxRowCount;
  };
  const auto store_group = [&] {
    const std::span<std::vector<std::uint8_t>> rows = std::span(group).first(group_rows);
    if (backward) std::ranges::reverse(rows);
    // The walk may have run off the table's end meanwhile, which marks it as on no row.
    driver.NullRow = false;
    for (std::vector<std::uint8_t>& source_record : rows) {
      if (limit_reached()) break;
      driver.RecordBuffer.swap(source_record);
      AddRow();
      ++count;
    }
    group_rows = 0;
  };
  // Takes the row in the driver's buffer; false once the rows are complete.
  // TOP and MAX ROWS in one: a unique key's walk stops at the first it reaches.
  const std::int32_t single_row_limit =
      query_.MaxRowCount >= 0 ? std::min(query_.TopCount, query_.MaxRowCount) : query_.TopCount;
  // No key has a second row to wait for: each row goes to the result as it comes.
  const auto take_single = [&] {
    if (count >= single_row_limit || progress_->Cancelled()) return false;
    AddRow();
    return ++count < single_row_limit;
  };
  const auto take = [&] {
    if (single_row_keys) return take_single();
    if (progress_->Cancelled()) return false;
    source.BuildKey(driver.RecordBuffer, key);
    if (group_rows > 0 && source.CompareKeys(key.data(), group_key.data(), key_length) != 0) {
      held.assign(driver.RecordBuffer.begin(), driver.RecordBuffer.end());
      store_group();
      if (count >= query_.TopCount || limit_reached()) return false;
      driver.RecordBuffer.swap(held);
    }
    if (group_rows == 0) group_key.swap(key);
    if (group_rows == group.size()) group.emplace_back();
    group[group_rows++].assign(driver.RecordBuffer.begin(), driver.RecordBuffer.end());
    return true;
  };
  bool complete = false;
  // The walk's row step calls the taker of its kind straight: a unique key's row costs no
  // test of the key.
  const auto walk = [&](const auto& take_row) {
    return WalkFilteredRows(query_.OrderByWalkIndexNo, backward, true, [&] {
      complete = !take_row();
      return !complete;
    });
  };
  if (WalksFilterBitmap() && (single_row_keys ? walk(take_single) : walk(take))) {
    if (complete) return;
  } else {
    for (bool found = backward ? plan.Last() : plan.First(); found;
         found = backward ? plan.Prior() : plan.Next()) {
      if (!take()) return;
    }
  }
  store_group();
}

void TSelectExecution::ExecutePlain() {
  if (WalkEndsAtTop()) {
    ExecuteOrderedWalk();
    return;
  }
  std::int32_t count = 0;
  TJoinPlan& plan = *query_.join_plan_;
  const std::int32_t limit = RowLimit();
  if (count >= limit) return;
  const auto take = [&] {
    if (progress_->Cancelled()) return false;
    AddRow();
    return ++count < limit;
  };
  // The filtered rows in the cursor's order.
  if (WalkFilteredRows(plan.Driver().Cursor->ActiveIndex(), false, false, take)) return;
  plan.ForEachRow(take);
}

bool TSelectExecution::RowsInAnyOrder() const {
  // Kept RecordIDs order the rows by the first row of each value in the driver's own order.
  return !keep_source_ids_ && query_.Distinct && !query_.HasGroupBy &&
         query_.SourceTables.size() == 1 && !query_.OrderByIndexed && query_.MaxRowCount < 0;
}

std::vector<TSelectExecution::KeyField> TSelectExecution::SourceKeyFields() const {
  std::vector<KeyField> fields;
  for (std::int32_t i = 1; i <= query_.VisibleColumnCount; ++i) {
    const auto at = std::ranges::find_if(query_.ResultFields, [&](const auto& field) {
      return field->ResultFieldNo == i;
    });
    if (at == query_.ResultFields.end()) return {};
    const TResultField& column = **at;
    if (column.AggregateKind != kAggregateNone || column.PostAggregate || column.Computed ||
        column.SourceTable == nullptr || column.SourceTable->Cursor == nullptr ||
        column.SourceFieldNo <= 0) {
      return {};
    }
    const TFieldDescriptor& source =
        column.SourceTable->Cursor->GetTableFieldDesc(column.SourceFieldNo);
    const TFieldDescriptor& result = cursor_.GetTableFieldDesc(i);
    if (source.DataType != result.DataType || FieldValueBytes(source) != FieldValueBytes(result)) {
      return {};
    }
    fields.push_back({column.SourceTable, column.SourceFieldNo});
  }
  return fields;
}

void TSelectExecution::ExecuteDistinct() {
  std::unordered_set<std::string> seen;
  std::int32_t count = 0;
  TJoinPlan& plan = *query_.join_plan_;
  const std::vector<KeyField> source_key = SourceKeyFields();
  // Kept across rows: a duplicate row allocates nothing.
  std::string key;
  std::vector<std::uint8_t> scratch;
  const std::int32_t limit = RowLimit();
  for (bool found = plan.First(); found && count < limit; found = plan.Next()) {
    if (progress_->Cancelled()) break;
    ++count;
    key.clear();
    if (!source_key.empty()) {
      for (const KeyField& field : source_key) {
        if (field.table->NullRow) {
          key.push_back('\0');  // as the NULL the row would get
        } else {
          AppendFieldKey(*field.table->Cursor, field.field_no, field.table->RecordBuffer, key,
                         scratch);
        }
      }
      if (seen.contains(key)) continue;
      BuildRow(record_);
    } else {
      BuildRow(record_);
      for (std::int32_t i = 1; i <= query_.VisibleColumnCount; ++i) {
        AppendFieldKey(cursor_, i, record_, key, scratch);
      }
      if (seen.contains(key)) continue;
    }
    seen.insert(key);
    // The row's hash is its key on the result's "Distinct" index.
    const TMD5Digest hash = cursor_.ComputeRecordHash(record_);
    std::ranges::copy(hash, record_.begin() + kRecordHashAt);
    StampSourceRecordID(record_);
    Append(record_);
  }
}

TEvaluationContext TSelectExecution::ResultContext(std::span<const std::uint8_t>& row) {
  return TEvaluationContext{&row, &query_, &TDataQuery::ReadResultColumn, query_.LocaleID,
                            &query_};
}

std::optional<std::int32_t> TSelectExecution::GroupCountIndex() const {
  // The index's runs cannot stop halfway nor count the rows as they go: a progress handler
  // gets the row walk.
  if (progress_->Reports()) return std::nullopt;
  if (query_.HasWhere || query_.HasJoins || query_.HasRunSum || query_.SingleGroup ||
      query_.MaxRowCount >= 0 || query_.SourceTables.size() != 1 ||
      query_.GroupByFields.size() != 1) {
    return std::nullopt;
  }
  TSourceTable& table = *query_.SourceTables.front();
  if (table.Cursor == nullptr || table.Cursor->IsRemote()) return std::nullopt;
  const std::uint16_t column = query_.GroupByFields.front()->ColumnNumber;
  if (column < 1 || column > query_.ResultFields.size()) return std::nullopt;
  const TResultField& grouped = *query_.ResultFields[column - 1];
  if (grouped.Computed || grouped.SourceTable != &table || grouped.SourceFieldNo <= 0) {
    return std::nullopt;
  }
  for (const auto& field : query_.ResultFields) {
    const bool count_star = field->AggregateKind != kAggregateNone && field->CountStar;
    const bool same_column = field->AggregateKind == kAggregateNone && !field->Computed &&
                             !field->PostAggregate && field->SourceTable == &table &&
                             field->SourceFieldNo == grouped.SourceFieldNo;
    if (!count_star && !same_column) return std::nullopt;
  }
  switch (table.Cursor->GetTableFieldDesc(grouped.SourceFieldNo).DataType) {
    case kDataTypeSmallInt:
    case kDataTypeInteger:
    case kDataTypeWord:
    case kDataTypeLargeInt:
    case kDataTypeDate:
    case kDataTypeTime:
      break;
    default:
      return std::nullopt;
  }
  return FindIndexForField(*table.Cursor, grouped.SourceFieldNo, false, true);
}

void TSelectExecution::CountGroupsFromIndex(std::int32_t index,
                                            const std::vector<TResultField*>& aggregates,
                                            std::vector<GroupRow>& groups) {
  TSourceTable& table = *query_.SourceTables.front();
  TDataCursor& source = *table.Cursor;
  const TReadScope read(source);
  // The presence byte and the column's key image: NULLs make one group, as in a scan.
  const std::int32_t compared = 1 + IndexKeyLayout(source, index).Fields().front().KeyWidth;
  TCursorFilters::Of(source).VisitKeyRunRecords(
      index, compared, [&](std::span<const std::uint8_t> record, std::int32_t keys) {
        table.RecordBuffer.assign(record.begin(), record.end());
        table.NullRow = false;
        GroupRow group;
        group.record.resize(record_.size());
        BuildRow(group.record);
        for (TResultField* field : aggregates) {
          TAggregateState& state = group.states.emplace_back(*field);
          for (std::int32_t i = 0; i < keys; ++i) state.Add(nullptr, query_.LocaleID);
        }
        groups.push_back(std::move(group));
      });
}

void TSelectExecution::ExecuteGrouped() {
  std::vector<TResultField*> aggregates;
  for (const auto& field : query_.ResultFields) {
    if (field->AggregateKind != kAggregateNone) aggregates.push_back(field.get());
  }
  std::vector<GroupRow> groups;
  if (const std::optional<std::int32_t> index = GroupCountIndex()) {
    CountGroupsFromIndex(*index, aggregates, groups);
    FinishGroups(aggregates, groups);
    return;
  }
  std::unordered_map<std::string, std::size_t> by_key;
  std::int32_t count = 0;
  TJoinPlan& plan = *query_.join_plan_;
  // Kept across rows: a row of a known group allocates nothing for its key.
  std::string key;
  std::vector<std::uint8_t> scratch;
  for (bool found = plan.First(); found; found = plan.Next()) {
    if (query_.MaxRowCount >= 0 && count >= query_.MaxRowCount) break;
    if (progress_->Cancelled()) break;
    ++count;
    BuildRow(record_);
    key.clear();
    for (const auto& item : query_.GroupByFields) {
      AppendFieldKey(cursor_, item->ColumnNumber, record_, key, scratch);
    }
    const auto [at, added] = by_key.try_emplace(key, groups.size());
    if (added) {
      GroupRow group;
      group.record = record_;
      for (TResultField* field : aggregates) group.states.emplace_back(*field);
      groups.push_back(std::move(group));
    }
    GroupRow& group = groups[at->second];
    for (std::size_t i = 0; i < aggregates.size(); ++i) {
      TExpToken* argument = aggregates[i]->Expression->GetArgument(0);
      if (argument != nullptr && !aggregates[i]->CountStar) {
        EvaluateExpression(*argument, query_.SourceContext());
      }
      group.states[i].Add(aggregates[i]->CountStar ? nullptr : argument, query_.LocaleID);
    }
  }
  if (groups.empty() && query_.SingleGroup) {
    GroupRow group;
    group.record.resize(record_.size());
    cursor_.InitRecord(group.record);
    for (TResultField* field : aggregates) group.states.emplace_back(*field);
    groups.push_back(std::move(group));
  }
  FinishGroups(aggregates, groups);
}

void TSelectExecution::FinishGroups(const std::vector<TResultField*>& aggregates,
                                    std::vector<GroupRow>& groups) {
  for (GroupRow& group : groups) {
    for (std::size_t i = 0; i < aggregates.size(); ++i) {
      PutNodeValue(cursor_, aggregates[i]->ResultFieldNo, group.record, group.states[i].Finish());
      PutAggregateParts(cursor_, *aggregates[i], group.states[i], group.record);
    }
    // Running sums need every group in the result's order first.
    if (query_.HasRunSum) {
      Append(group.record);
      continue;
    }
    if (FinishGroupRow(group.record)) Append(group.record);
  }
  if (query_.HasRunSum) FinishRunningSums();
}

bool TSelectExecution::FinishGroupRow(std::vector<std::uint8_t>& record) {
  std::span<const std::uint8_t> row(record);
  for (const auto& field : query_.ResultFields) {
    if (!field->PostAggregate) continue;
    EvaluateExpression(*field->Expression, ResultContext(row));
    PutNodeValue(cursor_, field->ResultFieldNo, record, *field->Expression);
  }
  if (query_.Having == nullptr) return true;
  EvaluateExpression(*query_.Having, ResultContext(row));
  return query_.Having->IsNull == 0 && ReadWord(*query_.Having) != 0;
}

// Each RUNSUM column of a group becomes the total of that column over the groups up to and
// including it, in the result's primary order; the groups HAVING drops still count, as the
// totals are taken before it. The rows are read in that order and written again.
void TSelectExecution::FinishRunningSums() {
  std::vector<TResultField*> columns;
  std::vector<TAggregateState> totals;
  for (const auto& field : query_.ResultFields) {
    if (field->AggregateKind != kAggregateRunSum) continue;
    columns.push_back(field.get());
    totals.emplace_back(*field);
  }
  std::vector<std::vector<std::uint8_t>> rows;
  WriteOutRows();
  cursor_.SetIndexNumber(0);
  cursor_.SetToBegin();
  while (cursor_.GetNextRecord(record_) == 0) rows.push_back(record_);
  cursor_.EmptyTable();
  TCursorColumnReader reader(cursor_);
  for (std::vector<std::uint8_t>& row : rows) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const TFieldDescriptor& stored = cursor_.GetTableFieldDesc(columns[i]->ResultFieldNo);
      TExpToken value;
      value.FieldNo = static_cast<std::int16_t>(columns[i]->ResultFieldNo);
      value.DataType = stored.DataType;
      value.SubType = stored.SubType;
      value.Scale = stored.Scale;
      reader.GetFilterColumnValue(row, value);
      totals[i].Add(&value, query_.LocaleID);
      if (totals[i].HasValue()) {
        PutNodeValue(cursor_, columns[i]->ResultFieldNo, row, totals[i].Value());
      }
    }
    if (FinishGroupRow(row)) Append(row);
  }
}

TSelectExecution::Row TSelectExecution::ReadRow(TDataCursor& cursor, TCursorColumnReader& reader,
                                                std::span<const std::uint8_t> record) {
  Row row;
  for (std::int32_t i = 1; i <= query_.VisibleColumnCount; ++i) {
    const TFieldDescriptor& source = cursor.GetTableFieldDesc(i);
    TExpToken value;
    value.FieldNo = static_cast<std::int16_t>(i);
    value.DataType = source.DataType;
    value.SubType = source.SubType;
    value.Scale = source.Scale;
    reader.GetFilterColumnValue(record, value);
    const TFieldDescriptor& mine = cursor_.GetTableFieldDesc(i);
    auto converted = std::make_unique<TExpToken>();
    converted->Kind = kKindConstant;
    converted->DataType = mine.DataType;
    converted->SubType = mine.SubType;
    converted->Scale = mine.Scale;
    converted->SetDataSize(std::max<std::int32_t>(value.DataSize, 8));
    if (mine.DataType == source.DataType && mine.SubType == source.SubType) {
      converted->AssignValue(value);
    } else {
      AssignConvertedValue(*converted, value);
      if (value.IsNull == 0 && converted->IsNull != 0) {
        query_.Statement->RaiseExecutionError(
            "Internal error: type mismatch between columns in UNION, INTERSECT, or EXCEPT "
            "operation");
      }
    }
    row.push_back(std::move(converted));
  }
  return row;
}

std::string TSelectExecution::RowKey(const Row& row) {
  std::string key;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const TExpToken& value = *row[i];
    key.push_back(value.IsNull != 0 ? '\0' : '\1');
    if (value.IsNull != 0) continue;
    const TFieldDescriptor& field = cursor_.GetTableFieldDesc(static_cast<std::int32_t>(i + 1));
    if (field.DataType == kDataTypeBlob) {
      const std::int32_t size = std::clamp(value.DataSize, 0, value.BufferSize());
      key.append(reinterpret_cast<const char*>(&size), sizeof size);
      key.append(reinterpret_cast<const char*>(value.Value.data()), static_cast<std::size_t>(size));
      continue;
    }
    const auto stored = StoredFieldValue(cursor_, field, value);
    std::vector<std::uint8_t> bytes = *stored;
    if (field.DataType == kDataTypeString) {
      const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
      std::fill(end, bytes.end(), std::uint8_t{0});
    }
    key.append(bytes.begin(), bytes.end());
  }
  return key;
}

void TSelectExecution::MergeSetOperations() {
  if (query_.SetQueries.empty()) return;
  WriteOutRows();
  std::vector<std::pair<std::string, Row>> rows;
  TCursorColumnReader own_reader(cursor_);
  cursor_.SetIndexNumber(0);
  while (cursor_.GetNextRecord(record_) == 0) {
    Row row = ReadRow(cursor_, own_reader, record_);
    std::string key = RowKey(row);
    rows.emplace_back(std::move(key), std::move(row));
  }
  const auto distinct = [](std::vector<std::pair<std::string, Row>>& list) {
    std::unordered_set<std::string> seen;
    std::erase_if(list, [&](const auto& entry) { return !seen.insert(entry.first).second; });
  };
  for (const auto& member : query_.SetQueries) {
    TDataCursor& other = *member->ResultCursor;
    TCursorColumnReader reader(other);
    std::vector<std::uint8_t> other_record(static_cast<std::size_t>(other.GetRecordSize()));
    std::vector<std::pair<std::string, Row>> theirs;
    other.SetIndexNumber(0);
    while (other.GetNextRecord(other_record) == 0) {
      Row row = ReadRow(other, reader, other_record);
      std::string key = RowKey(row);
      theirs.emplace_back(std::move(key), std::move(row));
    }
    std::unordered_map<std::string, std::int64_t> counts;
    for (const auto& entry : theirs) ++counts[entry.first];
    switch (member->SetOperation) {
      case kSetUnion:
        for (auto& entry : theirs) rows.push_back(std::move(entry));
        distinct(rows);
        break;
      case kSetUnionAll:
        for (auto& entry : theirs) rows.push_back(std::move(entry));
        break;
      case kSetIntersect:
        distinct(rows);
        std::erase_if(rows, [&](const auto& entry) { return !counts.contains(entry.first); });
        break;
      case kSetIntersectAll:
        std::erase_if(rows, [&](const auto& entry) {
          auto at = counts.find(entry.first);
          if (at == counts.end() || at->second == 0) return true;
          --at->second;
          return false;
        });
        break;
      case kSetExcept:
        distinct(rows);
        std::erase_if(rows, [&](const auto& entry) { return counts.contains(entry.first); });
        break;
      case kSetExceptAll:
        std::erase_if(rows, [&](const auto& entry) {
          auto at = counts.find(entry.first);
          if (at == counts.end() || at->second == 0) return false;
          --at->second;
          return true;
        });
        break;
      default:
        break;
    }
  }
  cursor_.EmptyTable();
  for (const auto& [key, row] : rows) {
    cursor_.InitRecord(record_);
    for (std::size_t i = 0; i < row.size(); ++i) {
      PutNodeValue(cursor_, static_cast<std::int32_t>(i + 1), record_, *row[i]);
    }
    Append(record_);
  }
}

bool TSelectExecution::KeepsOnlyTopRows() const {
  return query_.TopCount >= 0 && query_.HasOrderBy && !query_.OrderByIndexed &&
         !WalkEndsAtTop() && query_.SetQueries.empty() && !query_.HasRunSum &&
         TTopRows::Holds(cursor_);
}

void TSelectExecution::TrimToTop() {
  if (query_.TopCount < 0) return;
  WriteOutRows();
  // No more rows than TOP stored: nothing to trim (Run selects the primary index at its end).
  if (cursor_.GetTableRecordCount() <= query_.TopCount) return;
  cursor_.SetIndexNumber(0);
  while (cursor_.GetRecordCount() > query_.TopCount) {
    cursor_.SetToEnd();
    if (cursor_.GetPriorRecord(record_) != 0) break;
    cursor_.DeleteRecord(record_, false);
  }
}

bool TSelectExecution::Run() {
  if (cursor_.FilterHooks() != nullptr) TCursorFilters::Of(cursor_).DropFilter(nullptr);
  cursor_.EmptyTable();
  WriteResultGeneration(query_);
  TJoinPlan& plan = *query_.join_plan_;
  const bool walks_bitmap = WalksFilterBitmap();
  keep_source_ids_ = KeepsSourceRecordIDs();
  const bool any_order = RowsInAnyOrder();
  for (const auto& table : query_.SourceTables) {
    table->ReadsInViewOrder = true;
    table->ReadsInFileOrder = any_order;
    TDataCursor* source = table->Cursor.get();
    if (source == nullptr || source->IsRemote()) continue;
    if (walks_bitmap || source->FilterHooks() != nullptr) {
      // A walk that ends at TOP tests the conditions that read records only on the records it
      // meets, instead of reading the whole table for their bitmaps first.
      TCursorFilters& filters = TCursorFilters::Of(*source);
      filters.DeferKeyList = walks_bitmap;
      filters.TestWhileWalking = walks_bitmap;
    }
  }
  plan.Start(query_.OrderByIndexed);
  progress_.emplace(*query_.Statement, plan.Driver());
  // Every walk starts at an end of the index: one the cursor has already needs no new navigator.
  const auto select_index = [](TDataCursor& source, std::int32_t index) {
    if (source.ActiveIndex() != index || source.IsRemote()) source.SelectIndex(index);
  };
  if (query_.OrderByIndexed) {
    select_index(*plan.Driver().Cursor, query_.OrderByIndexNo);
  } else if (query_.OrderByWalk && !query_.HasGroupBy && !query_.Distinct) {
    // Plain rows of equal ORDER BY keys then keep the index's order with or without TOP;
    // groups keep the order in which LIST gathers their values.
    select_index(*plan.Driver().Cursor, query_.OrderByWalkIndexNo);
  }
  plan.WritePlan();
  if (KeepsOnlyTopRows()) {
    cursor_.SetIndexNumber(0);
    top_rows_ = std::make_unique<TTopRows>(cursor_, query_.TopCount);
  }
  if (query_.HasGroupBy) {
    ExecuteGrouped();
  } else {
    const TKeepRecordIDsScope keep_ids(cursor_, keep_source_ids_);
    if (query_.Distinct) {
      ExecuteDistinct();
    } else {
      ExecutePlain();
    }
    // The waiting rows go to the table while their RecordIDs are kept.
    if (keep_source_ids_) WriteOutRows();
  }
  keep_source_ids_ = false;
  progress_->Finish();
  MergeSetOperations();
  if (top_rows_ != nullptr) {
    top_rows_->AppendTo(cursor_);
    top_rows_.reset();
  } else if (!TopAppliedWhileGenerating() || WalkEndsAtTop()) {
    TrimToTop();
  }
  WriteOutRows();
  cursor_.ResetState();
  cursor_.SetIndexNumber(0);
  return !progress_->WasCancelled();
}

bool TDataQuery::Execute(TDataCursor*& result) {
  const auto started = std::chrono::steady_clock::now();
  WritePlanHeader(*this);
  for (const auto& sub : SubQueries) {
    TDataCursor* ignored = nullptr;
    if (!sub->Execute(ignored)) return false;
    sub->sub_query_values_.reset();
  }
  for (const auto& member : SetQueries) {
    TDataCursor* ignored = nullptr;
    if (!member->Execute(ignored)) return false;
  }
  result = nullptr;
  if (StatementType <= kStatementDelete) RefreshAutoIncTables();
  if (StatementType >= kStatementInsert) {
    bool finished = true;
    if (StatementType <= kStatementDelete) {
      finished = ExecuteDataChange();
    } else {
      ExecuteTableStatement();
    }
    Executed = true;
    ExecutionTime =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    WritePlanFooter(*this);
    return finished;
  }
  bool finished = true;
  if (IdentityQuery) {
    TResultTable(*this).Fill([&] {
      ResultCursor->EmptyTable();
      std::vector<std::uint8_t> record(static_cast<std::size_t>(ResultCursor->GetRecordSize()));
      ResultCursor->InitRecord(record);
      TExpToken value;
      value.DataType = kDataTypeInteger;
      value.SetDataSize(4);
      WriteInteger(value, Statement->Session().LastAutoInc);
      PutNodeValue(*ResultCursor, 1, record, value);
      ResultCursor->AppendRecord(record, false, false, true, true, false);
    });
    ResultCursor->SetIndexNumber(0);
    result = ResultCursor.get();
  } else if (LiveResult) {
    TSourceTable& table = *SourceTables.front();
    WriteTablesInvolved(*this);
    WriteResultGeneration(*this);
    table.Cursor->SetIndexNumber(OrderByIndexNo);
    join_plan_->StartLive();
    join_plan_->WritePlan();
    table.Cursor->SetToBegin();
    result = table.Cursor.get();
  } else {
    const std::size_t plan_lines = Statement->PlanLines.size();
    const auto generate = [&] {
      Statement->PlanLines.resize(plan_lines);  // a run cut short wrote some already
      WriteTablesInvolved(*this);
      TResultTable(*this).Fill([&] { finished = TSelectExecution(*this).Run(); });
    };
    // Current caches need no lock round trip per table: the starting refresh is in their check.
    if (!ReadOnCaches(SourceTables, generate)) {
      const TReadBatches batches = ReadBatchesOf(SourceTables);
      for (const auto& table : SourceTables) table->Cursor->Refresh();
      generate();
    }
    result = ResultCursor.get();
  }
  RowsAffected = result->GetRecordCount();
  Executed = true;
  ExecutionTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  WritePlanFooter(*this);
  return finished;
}

bool TDataQuery::SubQueryHasRows(TExpToken& predicate) {
  TExpToken* value = predicate.GetArgument(0);
  TExpToken* column = predicate.GetArgument(1);
  if (value == nullptr || column == nullptr) return false;
  auto* sub = static_cast<TDataQuery*>(column->OwnerQuery);
  if (sub == nullptr || sub->ResultCursor == nullptr) return false;
  if (sub->sub_query_values_ == nullptr) {
    sub->sub_query_values_ = std::make_unique<TSubQueryValues>(*sub->ResultCursor, LocaleID);
  }
  EvaluateExpression(*value, SourceContext());
  return sub->sub_query_values_->Contains(*value);
}

std::int64_t TDataQuery::LastAutoIncValue(const TExpToken& call) {
  if (call.SourceTable == nullptr || !call.SourceTable->IsOpen()) return 0;
  return call.SourceTable->Cursor->GetLastAutoIncValue();
}

}  // namespace dbe
