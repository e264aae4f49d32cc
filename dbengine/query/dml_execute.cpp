// Execution of INSERT, UPDATE and DELETE. An UPDATE of one table that assigns no column of the
// index its walk follows changes each row as the walk meets it: no row moves in that order, so
// none is met twice or skipped; so does a DELETE of one table whose view keeps its rows in a
// key list, which the walk goes on along. Where their conditions only bound the first field of
// that index and nothing but the statement's own writes can change the table meanwhile, both
// walk the index by key between the bounds instead, with no filtered view to build or keep in
// step. Other UPDATEs and DELETEs first walk the qualifying
// rows (through the join plan, the target kept as the driving table) and note each target
// row's bookmark, then change the noted rows: a row that an update moves within the index the
// walk follows is neither met twice nor skipped. INSERT ... SELECT, UPDATE and DELETE run in a
// transaction of their own over the target table when none is open, committed at every
// multiple of the commit interval; rows affected counts what is committed (or, inside the
// caller's transaction, what is written).
#include <algorithm>
#include <optional>
#include <span>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/btree/index_range_scan.h"
#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/table_write_operation.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/format/index_page.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/filters/cursor_column_reader.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/filters/index_range.h"
#include "dbengine/query/condition_key_range.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/integer_update_value.h"
#include "dbengine/query/join_plan.h"
#include "dbengine/query/query_plan.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/query/result_row.h"
#include "dbengine/sql/exp_token_codes.h"
#include "dbengine/sql/expression_evaluator.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

// Rows that share one write operation at most: their pre-images stay a few thousand copies.
constexpr std::int32_t kRowsPerSharedWrite = 2000;

// The statement's own transaction over its target table, when the caller has none open: it
// commits at every multiple of the interval and at Finish, and rolls back what is not
// committed when it ends otherwise (an error or a cancel).
// Inside its own transaction a failed row ends the statement and rolls back every row since
// the last commit, so the rows between two commits share one write operation, which the
// transaction's rollback undoes: where the table's files write nothing before a commit it
// keeps no pre-image at all, and elsewhere each page's is taken once for the rows, not again
// for every row. The caller's transaction keeps the rows written before a failure, and a
// trigger-error hook may retry a failed write: there each row's write undoes itself. Like a
// row's, the shared operation only has to leave the caches whole for the transaction's
// rollback, so it also ends after a bounded run of rows: its copies never outgrow what a long
// interval would let them.
class TStatementTransaction {
 public:
  TStatementTransaction(TDataQuery& query, TSourceTable& target)
      : directory_(*target.Directory),
        cursor_(*target.Cursor),
        flush_(query.CommitFlush) {
    own_ = !directory_.InTransaction;
    interval_ = query.HasCommitInterval ? query.CommitInterval : 0;
    if (own_ && !query.HasCommitInterval) {
      const TDataEngine& engine = directory_.Session().DataEngine();
      const std::int32_t record_size = std::max(cursor_.GetRecordSize(), 1);
      interval_ = std::min(engine.MaxDataBufferSize * 2 / record_size, engine.MaxDataBufferCount);
    }
    if (own_) {
      directory_.StartTransaction(false, {target.TableName});
      open_ = true;
      shared_writes_ =
          cursor_.NoTriggers || !directory_.Session().DataEngine().HasTriggerErrorHook();
      try {
        BeginWrites();
      } catch (...) {
        directory_.RollbackTransaction(false);
        throw;
      }
    }
  }
  ~TStatementTransaction() {
    writes_.reset();  // puts the pages back before the transaction lets them go
    if (!open_) return;
    try {
      directory_.RollbackTransaction(false);
    } catch (...) {
      // The error that ended the statement is the one to report.
    }
  }
  TStatementTransaction(const TStatementTransaction&) = delete;
  TStatementTransaction& operator=(const TStatementTransaction&) = delete;

  // One more row written; returns the rows affected so far.
  std::int32_t RowWritten() {
    ++count_;
    const bool at_interval = interval_ > 0 && count_ % interval_ == 0;
    if (own_) {
      if (at_interval) {
        EndWrites();
        directory_.CommitTransaction(flush_, false, false);
        cursor_.StoreChangeCounts();
        committed_ = count_;
        BeginWrites();
      } else if (writes_ && count_ - writes_from_ >= kRowsPerSharedWrite) {
        EndWrites();
        BeginWrites();
      }
      return committed_;
    }
    if (at_interval) {
      directory_.CommitTransaction(flush_, false, false);
      cursor_.StoreChangeCounts();
    }
    return count_;
  }
  // Commits and ends an own transaction; returns the rows affected.
  std::int32_t Finish() {
    if (own_) {
      EndWrites();
      directory_.CommitTransaction(flush_, true, false);
      open_ = false;
    }
    committed_ = count_;
    return count_;
  }
  // Rows kept when the statement is cancelled: those committed at intervals (own
  // transaction), else those written.
  std::int32_t Cancel() {
    if (own_) {
      writes_.reset();
      directory_.RollbackTransaction(false);
      open_ = false;
      return committed_;
    }
    return count_;
  }

 private:
  void BeginWrites() {
    if (!shared_writes_ || cursor_.Table() == nullptr) return;
    writes_.emplace(*cursor_.Table(), TTableWriteOperation::TUndoneByTransaction{});
    writes_from_ = count_;
  }
  // The rows so far stand; the transaction's commit or rollback decides from here.
  void EndWrites() {
    if (!writes_) return;
    writes_->Commit();
    writes_.reset();
  }

  TDataDirectory& directory_;
  TDataCursor& cursor_;
  bool flush_;
  bool own_ = false;
  bool open_ = false;
  bool shared_writes_ = false;
  std::optional<TTableWriteOperation> writes_;  // the rows since the last commit
  std::int32_t writes_from_ = 0;                 // the rows written before writes_ began
  std::int32_t interval_ = 0;
  std::int32_t count_ = 0;
  std::int32_t committed_ = 0;
};

// While the statement writes its target, the cursors of its source tables on that table take
// no notice of the change counters its own writes move.
class TChangeChecksOff {
 public:
  explicit TChangeChecksOff(TDataQuery& query) {
    const TSourceTable& target = *query.SourceTables.front();
    for (const auto& table : query.SourceTables) {
      if (table->Directory != target.Directory ||
          CompareIgnoreCase(table->TableName, target.TableName) != 0) {
        continue;
      }
      cursors_.emplace_back(table->Cursor.get(), table->Cursor->ChangeChecksOff);
      table->Cursor->ChangeChecksOff = true;
    }
  }
  ~TChangeChecksOff() {
    for (auto& [cursor, before] : cursors_) cursor->ChangeChecksOff = before;
  }
  TChangeChecksOff(const TChangeChecksOff&) = delete;
  TChangeChecksOff& operator=(const TChangeChecksOff&) = delete;

 private:
  std::vector<std::pair<TDataCursor*, bool>> cursors_;
};

// While a change walks its target in one pass, its own writes leave the target's filtered view
// as the walk began with it (a written row that no longer passes is behind the walk anyway);
// the view goes with the filters when the statement ends, however it ends.
class TViewHeldThroughWrites {
 public:
  explicit TViewHeldThroughWrites(TSourceTable& table) : table_(table) {
    if (table_.Cursor->FilterHooks() != nullptr) {
      TCursorFilters::Of(*table_.Cursor).HoldViewThroughWrites = true;
    }
  }
  ~TViewHeldThroughWrites() {
    try {
      table_.DropFilters();
    } catch (...) {
      // The error that ended the statement is the one to report; the next run drops them.
    }
    if (table_.Cursor->FilterHooks() != nullptr) {
      TCursorFilters::Of(*table_.Cursor).HoldViewThroughWrites = false;
    }
  }
  TViewHeldThroughWrites(const TViewHeldThroughWrites&) = delete;
  TViewHeldThroughWrites& operator=(const TViewHeldThroughWrites&) = delete;

 private:
  TSourceTable& table_;
};

// While an update walks rows only it writes, the target's cursor knows which fields its
// writes assign (and so which indexes' keys they can move); it forgets them however the walk
// ends.
class TModifiedFieldsKnown {
 public:
  TModifiedFieldsKnown(TDataCursor& cursor, const TDataQuery& query) : cursor_(cursor) {
    std::vector<std::int32_t> fields;
    for (const auto& field : query.UpdateFields) fields.push_back(field->FieldNo);
    cursor_.SetModifiedFields(fields);
  }
  ~TModifiedFieldsKnown() { cursor_.ClearModifiedFields(); }
  TModifiedFieldsKnown(const TModifiedFieldsKnown&) = delete;
  TModifiedFieldsKnown& operator=(const TModifiedFieldsKnown&) = delete;

 private:
  TDataCursor& cursor_;
};

}  // namespace

class TDataChangeExecution {
 public:
  explicit TDataChangeExecution(TDataQuery& query)
      : query_(query), target_(*query.SourceTables.front()), cursor_(*target_.Cursor) {}

  // False when cancelled.
  bool Run();

 private:
  // The target rows to change: their bookmarks, one after the other in one block (a row costs
  // no allocation of its own), and, with joins, the values for each.
  struct PendingRows {
    std::size_t bookmark_size = 0;
    std::vector<std::uint8_t> bookmarks;
    std::vector<std::int32_t> slots;  // each row's record, in walk order
    std::vector<std::vector<std::unique_ptr<TExpToken>>> values;  // empty without joins

    std::size_t Count() const {
      return bookmark_size == 0 ? 0 : bookmarks.size() / bookmark_size;
    }
    std::span<const std::uint8_t> Bookmark(std::size_t row) const {
      return std::span(bookmarks).subspan(row * bookmark_size, bookmark_size);
    }
  };

  bool InsertValues();
  bool InsertSelect();
  // The target is the statement's own and nothing reads it between the rows an INSERT adds:
  // on no record, its appends keep no position (no seek of its old key after every row).
  void PutTargetOnNoRecord();
  bool ChangeRows(bool remove);
  // The target alone, walked locally in an index's order.
  bool WalksTargetAlone() const;
  // An UPDATE that assigns no column of the walked index: its rows keep their places.
  bool UpdateKeepsWalkedKeys() const;
  // Changes each row as the walk meets it; view_records: the records of the target's view
  // when it keeps them in a key list (locked ahead).
  bool ChangeInWalk(bool remove, const std::optional<std::vector<std::int32_t>>& view_records);
  // Nothing but the statement's own writes can change the target while it walks: no hook or
  // callback runs other statements and no other session's writer gets in.
  bool OnlyOwnWritesInWalk() const;
  // The walked index's key range that answers every condition of the target alone, walked
  // instead of a filtered view; none where the filters answer them.
  std::optional<TConditionKeyRange> WalkedKeyRange(bool remove) const;
  // Changes each row of the range as a walk by key meets it.
  bool ChangeInKeyRange(bool remove, const TConditionKeyRange& range);
  // The records of the range's keys, in the index's order.
  std::vector<std::int32_t> RecordsInRange(const TConditionKeyRange& range);
  // The cursor stands on a key not above the range's upper end (the walk comes from its lower
  // one); its record is then in the target's buffer. key: scratch of the key's size.
  bool OnKeyInRange(const TConditionKeyRange& range, std::span<std::uint8_t> key);
  PendingRows CollectRows(bool remove);
  // Locks runs of consecutive records ahead of the writes.
  void LockRowsAhead(std::span<const std::int32_t> walked);
  // The records of the target's filtered view in the walked index's order, when the view
  // keeps them in a key list.
  std::optional<std::vector<std::int32_t>> ViewRecords();
  // The row the cursor stands on, its values evaluated (with joins: given) and written. False
  // when the row is gone or, under the pessimistic protocol, cannot be taken for editing.
  // walked_row: a walk by key has just read the row into the target's buffer, its lock taken
  // ahead, and no other writer can change it before the write (OnlyOwnWritesInWalk).
  bool UpdateCurrentRow(const std::vector<std::unique_ptr<TExpToken>>* joined_values,
                        bool walked_row = false);
  // The statement holds the current row's lock already: the table is the session's alone, or
  // the transaction keeps the row's lock (LockRowsAhead took it).
  bool CurrentRowLockHeld() const;
  // Puts the cursor on the noted row; false when it is gone. Requires: scratch holds a bookmark.
  bool FindRow(std::span<const std::uint8_t> bookmark, std::span<std::uint8_t> scratch);
  void EvaluateValues();
  // The same for the row an UPDATE without joins writes, its kept constants left out and its
  // integer steps computed from the row's bytes.
  void EvaluateUpdateValues();
  void MatchIntegerValues();
  void WriteValue(std::size_t index, const TExpToken& value, bool update);
  // The same for an UPDATE's value that stays one constant through the statement: the stored
  // bytes of its first write are copied into every row after.
  void WriteConstantValue(std::size_t index, const TExpToken& value);
  // Reports progress at each step; true when the callback cancelled.
  bool Progress(std::int64_t done, std::int64_t total);

  TDataQuery& query_;
  TSourceTable& target_;
  TDataCursor& cursor_;
  std::int32_t next_percent_ = 0;
  // By update field: the stored bytes (presence byte and value) of a constant's first write;
  // empty until then, and for values that are not constants or go elsewhere than their bytes.
  std::vector<std::vector<std::uint8_t>> constant_bytes_;
  std::vector<std::size_t> constant_at_;  // by update field: where its kept bytes go
  // By update field of an UPDATE without joins: the integer step its value takes where it has
  // that shape (matched at the first row), and the row's value from it (none: evaluated).
  std::vector<std::optional<TIntegerUpdateValue>> integer_values_;
  std::vector<std::optional<std::int32_t>> integer_results_;
  bool integer_values_matched_ = false;
};

bool TDataChangeExecution::Progress(std::int64_t done, std::int64_t total) {
  if (!query_.Statement->QueryProgress || total <= 0) return false;
  const auto percent = static_cast<std::int32_t>(done * 100 / total);
  if (percent < next_percent_) return false;
  next_percent_ = percent + std::max(cursor_.GetProgressStep(), 1);
  return query_.Statement->DoQueryProgress(percent);
}

void TDataChangeExecution::EvaluateValues() {
  const TEvaluationContext context = query_.SourceContext();
  for (const auto& value : query_.UpdateValues) EvaluateExpression(*value->Expression, context);
}

void TDataChangeExecution::MatchIntegerValues() {
  integer_values_matched_ = true;
  integer_values_.clear();
  for (std::size_t i = 0; i < query_.UpdateValues.size(); ++i) {
    integer_values_.push_back(TIntegerUpdateValue::Match(*query_.UpdateValues[i]->Expression,
                                                         target_, cursor_,
                                                         query_.UpdateFields[i]->FieldNo));
  }
  integer_results_.assign(integer_values_.size(), std::nullopt);
}

void TDataChangeExecution::EvaluateUpdateValues() {
  if (!integer_values_matched_) MatchIntegerValues();
  // Made for the first value the evaluator computes: kept constants and integer steps need none.
  std::optional<TEvaluationContext> context;
  for (std::size_t i = 0; i < query_.UpdateValues.size(); ++i) {
    // A constant written from its kept bytes is not read again: nothing to evaluate.
    if (i < constant_bytes_.size() && !constant_bytes_[i].empty()) continue;
    // Every value is had before any is written: a step reads the row as it was read.
    if (integer_values_[i]) {
      integer_results_[i] = integer_values_[i]->Compute(target_.RecordBuffer);
      if (integer_results_[i]) continue;
    }
    if (!context) context = query_.SourceContext();
    EvaluateExpression(*query_.UpdateValues[i]->Expression, *context);
  }
}

void TDataChangeExecution::WriteValue(std::size_t index, const TExpToken& value, bool update) {
  const TUpdateField& field = *query_.UpdateFields[index];
  std::span<std::uint8_t> record(target_.RecordBuffer);
  if (field.DataType == kDataTypeBlob) {
    if (update) {
      // The new value replaces the old one whole.
      cursor_.OpenBlob(field.FieldNo, record, kBlobReadWrite, true, true);
      cursor_.TruncateBlob(field.FieldNo, record, 0, true);
      if (value.IsNull != 0) {
        cursor_.PutTableField(field.FieldNo, record, std::nullopt);
        return;
      }
    }
    PutNodeValue(cursor_, field.FieldNo, record, value);
    return;
  }
  try {
    PutNodeValue(cursor_, field.FieldNo, record, value);
  } catch (const ELEDRAEngineError& error) {
    if (error.ErrorCode() != LEDRA_INVALIDFLDTYPE) throw;
    query_.Statement->RaiseExecutionError(
        "Internal error: type mismatch between column " + field.FieldName +
        " and constant value " + query_.UpdateValues[index]->SourceText + " in " +
        (update ? "UPDATE" : "INSERT") + " statement");
  }
}

void TDataChangeExecution::WriteConstantValue(std::size_t index, const TExpToken& value) {
  if (constant_bytes_.size() <= index) {
    constant_bytes_.resize(query_.UpdateFields.size());
    constant_at_.resize(query_.UpdateFields.size());
  }
  std::vector<std::uint8_t>& kept = constant_bytes_[index];
  const std::span<std::uint8_t> record(target_.RecordBuffer);
  if (!kept.empty()) {
    // Kept only where the bytes fit the buffer, which stays the size it was.
    std::ranges::copy(kept, record.begin() + static_cast<std::ptrdiff_t>(constant_at_[index]));
    return;
  }
  const TFieldDescriptor& field = cursor_.GetTableFieldDesc(query_.UpdateFields[index]->FieldNo);
  const auto at = static_cast<std::size_t>(field.Offset);
  WriteValue(index, value, true);
  // A write of any other field than a plain stored one (a BLOB, a computed or system field)
  // does more than set its bytes: those are written again each row.
  const std::size_t size = static_cast<std::size_t>(field.PhysicalSize) + 1;
  if (field.DataType == kDataTypeBlob || field.Computed || IsSystemField(field) ||
      at + size > record.size()) {
    return;
  }
  kept.assign(record.begin() + static_cast<std::ptrdiff_t>(at),
              record.begin() + static_cast<std::ptrdiff_t>(at + size));
  constant_at_[index] = at;
}

void TDataChangeExecution::PutTargetOnNoRecord() {
  // An after-insert trigger is handed the record the cursor holds after the write: with a
  // trigger to run, the target stays where it was.
  if (cursor_.NoTriggers || !cursor_.GetSession().DataEngine().HasTriggerHook()) {
    cursor_.StandOnNoRecord();
  }
}

bool TDataChangeExecution::InsertValues() {
  query_.RowsAffected = 0;
  cursor_.InitRecord(target_.RecordBuffer);
  // A constant or a parameter marker is its own value, as the evaluator leaves it: a prepared
  // INSERT of markers evaluates nothing per row.
  const bool any_computed = std::ranges::any_of(query_.UpdateValues, [](const auto& value) {
    return value->Expression->Kind != kKindConstant;
  });
  if (any_computed) {
    EvaluateValues();
  } else {
    for (const auto& value : query_.UpdateValues) value->Expression->ValueConverted = 0;
  }
  for (std::size_t i = 0; i < query_.UpdateValues.size(); ++i) {
    WriteValue(i, *query_.UpdateValues[i]->Expression, false);
  }
  PutTargetOnNoRecord();
  cursor_.AppendRecord(target_.RecordBuffer, false, true, false, false, false);
  query_.RowsAffected = 1;
  return true;
}

bool TDataChangeExecution::InsertSelect() {
  TDataQuery* source = nullptr;
  for (const auto& sub : query_.SubQueries) {
    if (sub->Role == kRoleInsertSource) source = sub.get();
  }
  TDataCursor& rows = *source->ResultCursor;
  TCursorColumnReader reader(rows);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rows.GetRecordSize()));
  const std::int64_t total = rows.GetRecordCount();
  std::int64_t done = 0;
  TStatementTransaction transaction(query_, target_);
  query_.RowsAffected = 0;
  rows.SetToBegin();
  while (rows.GetNextRecord(row) == 0) {
    if (Progress(done, total)) {
      query_.RowsAffected = transaction.Cancel();
      return false;
    }
    cursor_.InitRecord(target_.RecordBuffer);
    for (std::size_t i = 0; i < query_.UpdateValues.size(); ++i) {
      TExpToken& value = *query_.UpdateValues[i]->Expression;
      reader.GetFilterColumnValue(row, value);
      WriteValue(i, value, false);
    }
    PutTargetOnNoRecord();
    cursor_.AppendRecord(target_.RecordBuffer, false, true, false, false, false);
    query_.RowsAffected = transaction.RowWritten();
    ++done;
  }
  query_.RowsAffected = transaction.Finish();
  Progress(total, total);
  return true;
}

TDataChangeExecution::PendingRows TDataChangeExecution::CollectRows(bool remove) {
  PendingRows rows;
  TJoinPlan& plan = *query_.join_plan_;
  const bool keep_values = !remove && query_.SourceTables.size() > 1;
  rows.bookmark_size = static_cast<std::size_t>(std::max(cursor_.GetKeySize(), 1));
  for (bool found = plan.First(); found; found = plan.Next()) {
    const std::size_t at = rows.bookmarks.size();
    rows.bookmarks.resize(at + rows.bookmark_size);
    cursor_.GetBookmark(std::span(rows.bookmarks).subspan(at, rows.bookmark_size));
    rows.slots.push_back(cursor_.GetPhysicalRecordNumber());
    if (keep_values) {
      // The values come from this row combination, which is gone once the walk moves on.
      EvaluateValues();
      std::vector<std::unique_ptr<TExpToken>>& values = rows.values.emplace_back();
      for (const auto& value : query_.UpdateValues) {
        auto copy = std::make_unique<TExpToken>();
        copy->AssignValue(*value->Expression);
        values.push_back(std::move(copy));
      }
    }
  }
  return rows;
}

// The rows' locks, which the statement's transaction keeps until it ends, are taken in runs of
// consecutive records before the writes instead of one call per row.
void TDataChangeExecution::LockRowsAhead(std::span<const std::int32_t> walked) {
  // Rows walked in the order they were added come sorted already: no copy to sort then.
  std::vector<std::int32_t> sorted;
  if (!std::ranges::is_sorted(walked)) {
    sorted.assign(walked.begin(), walked.end());
    std::ranges::sort(sorted);
  }
  const std::span<const std::int32_t> slots =
      sorted.empty() ? walked : std::span<const std::int32_t>(sorted);
  std::size_t first = 0;
  while (first < slots.size()) {
    std::size_t last = first;
    while (last + 1 < slots.size() && slots[last + 1] - slots[last] <= 1) ++last;
    cursor_.LockRecordsAhead(slots[first], slots[last]);
    first = last + 1;
  }
}

std::optional<std::vector<std::int32_t>> TDataChangeExecution::ViewRecords() {
  if (cursor_.FilterHooks() == nullptr || !TCursorFilters::Of(cursor_).Filtered()) {
    return std::nullopt;
  }
  std::vector<std::int32_t> slots;
  const TReadScope read(cursor_);
  if (!TCursorFilters::Of(cursor_).RecordsInIndexOrder(cursor_.ActiveIndex(), slots)) {
    return std::nullopt;
  }
  return slots;
}

bool TDataChangeExecution::FindRow(std::span<const std::uint8_t> bookmark,
                                   std::span<std::uint8_t> scratch) {
  // A delete leaves the cursor on the row after, which is the next noted one when the rows
  // follow the order the cursor walks: no search then.
  if (!cursor_.Eof() && !cursor_.Bof()) {
    cursor_.GetBookmark(scratch);
    if (cursor_.CompareBookmarks(scratch, bookmark) == 0) return true;
  }
  return cursor_.SetToBookmark(bookmark, false);
}

bool TDataChangeExecution::CurrentRowLockHeld() const {
  const TDataTable* table = cursor_.Table();
  return table != nullptr &&
         (table->Exclusive || table->IsRecordLockKept(cursor_.GetPhysicalRecordNumber()));
}

bool TDataChangeExecution::UpdateCurrentRow(
    const std::vector<std::unique_ptr<TExpToken>>* joined_values, bool walked_row) {
  // Under the pessimistic protocol an update first begins an edit, which locks the row; under
  // the optimistic one the write itself checks the stored row against the one read and locks
  // it, so the row is read only once. A walked row whose lock the statement holds already
  // needs no edit either: the buffer holds the row as stored, no one else can change it, and
  // the write takes the cursor's copy as the image before. A row whose lock could not be taken
  // ahead (another session held it) takes the edit's way, whose lock refuses it.
  if (cursor_.GetSession().LockProtocol() == lpPessimistic &&
      !(walked_row && CurrentRowLockHeld()) &&
      cursor_.GetCurrentRecord(target_.RecordBuffer, true) != 0) {
    cursor_.CancelRecord();
    return false;
  }
  target_.NullRow = false;
  try {
    if (joined_values == nullptr) EvaluateUpdateValues();
    for (std::size_t i = 0; i < query_.UpdateValues.size(); ++i) {
      if (joined_values != nullptr) {
        WriteValue(i, *(*joined_values)[i], true);
      } else if (integer_results_[i]) {
        integer_values_[i]->Write(*integer_results_[i], target_.RecordBuffer);
      } else if (const TExpToken& value = *query_.UpdateValues[i]->Expression;
                 value.Kind == kKindConstant) {
        WriteConstantValue(i, value);
      } else {
        WriteValue(i, value, true);
      }
    }
    cursor_.ModifyRecord(target_.RecordBuffer, true, false, false);
  } catch (...) {
    cursor_.CancelRecord();
    throw;
  }
  return true;
}

bool TDataChangeExecution::WalksTargetAlone() const {
  if (query_.SourceTables.size() != 1 || target_.ReadsInViewOrder || cursor_.IsRemote() ||
      cursor_.InNaturalOrder()) {
    return false;
  }
  const std::int32_t index = cursor_.ActiveIndex();
  return index >= 0 && index < kTextIndexEntry;
}

bool TDataChangeExecution::UpdateKeepsWalkedKeys() const {
  const TIndexDescriptor& walked = cursor_.GetIndexDesc(cursor_.ActiveIndex());
  const auto key_fields = std::span(walked.FieldNumbers).first(walked.FieldCount);
  return std::ranges::none_of(query_.UpdateFields, [&](const auto& field) {
    return std::ranges::find(key_fields, static_cast<std::uint16_t>(field->FieldNo)) !=
           key_fields.end();
  });
}

// Progress counts the rows the walk meets against the rows in the target's view at the start;
// rows affected follow the transaction's rules as in the noted-rows pass. A delete leaves the
// cursor on the deleted key, which the held list still holds, so the walk's next step is the
// row after it.
bool TDataChangeExecution::ChangeInWalk(
    bool remove, const std::optional<std::vector<std::int32_t>>& view_records) {
  TJoinPlan& plan = *query_.join_plan_;
  TStatementTransaction transaction(query_, target_);
  const TViewHeldThroughWrites held(target_);
  if (view_records) LockRowsAhead(*view_records);
  query_.RowsAffected = 0;
  const std::int64_t total = cursor_.GetRecordCount();
  std::int64_t done = 0;
  for (bool found = plan.First(); found; found = plan.Next()) {
    if (Progress(done++, total)) {
      query_.RowsAffected = transaction.Cancel();
      return false;
    }
    // A listed row a trigger took out of the table leaves the walk on the next one in the
    // index, which the view may not hold: that one is left alone.
    if (view_records && !cursor_.OnListedRecord()) continue;
    if (remove) {
      target_.NullRow = false;
      cursor_.DeleteRecord(target_.RecordBuffer, false);
    } else if (!UpdateCurrentRow(nullptr)) {
      continue;
    }
    query_.RowsAffected = transaction.RowWritten();
  }
  query_.RowsAffected = transaction.Finish();
  Progress(total, total);
  return true;
}

// The rows a walk changes are those in its view when it starts: a row another statement adds
// ahead of a walk by key would be met as well, so the walk by key is only taken where nothing
// else can write: no trigger or trigger-error hook, no progress callback (each may run
// statements of its own), and a table that only this session writes until the statement ends
// (exclusive, or held by the transaction the statement runs in: its own takes the table).
bool TDataChangeExecution::OnlyOwnWritesInWalk() const {
  const TDataEngine& engine = (*target_.Directory).Session().DataEngine();
  if (!cursor_.NoTriggers && (engine.HasTriggerHook() || engine.HasTriggerErrorHook())) {
    return false;
  }
  if (query_.Statement->QueryProgress) return false;
  const TDataTable* table = cursor_.Table();
  return table != nullptr &&
         (table->Exclusive || !(*target_.Directory).InTransaction || table->InTransaction);
}

// Only the target's own conditions, each bounding the walked index's first field, and an
// UPDATE that leaves the walked index's keys as they are: the rows then neither move in the
// walk's order nor leave the range. A requested plan describes the filters.
std::optional<TConditionKeyRange> TDataChangeExecution::WalkedKeyRange(bool remove) const {
  if (query_.PlanRequested() || !WalksTargetAlone() || (!remove && !UpdateKeepsWalkedKeys()) ||
      query_.join_plan_->HasScanExpression() || !cursor_.RangeKeysAre(false, {}, {}) ||
      !OnlyOwnWritesInWalk()) {
    return std::nullopt;
  }
  const TReadScope read(cursor_);
  return ConditionKeyRange(cursor_, cursor_.ActiveIndex(),
                           query_.join_plan_->TableConditions(target_));
}

std::vector<std::int32_t> TDataChangeExecution::RecordsInRange(const TConditionKeyRange& range) {
  std::vector<std::int32_t> slots;
  if (range.Empty) return slots;
  const TReadScope read(cursor_);
  // A leaf's run of references at a time: a call per leaf, not one per row.
  ScanKeyRangeLeaves(cursor_.Table()->IndexFile(), IndexKeyLayout(cursor_, cursor_.ActiveIndex()),
                     range.Low.data(), range.High.data(),
                     [&slots](TPage& leaf, std::int32_t first, std::int32_t last) {
                       for (std::int32_t entry = first; entry <= last; ++entry) {
                         slots.push_back(leaf.GetReference(entry));
                       }
                     });
  return slots;
}

bool TDataChangeExecution::OnKeyInRange(const TConditionKeyRange& range,
                                        std::span<std::uint8_t> key) {
  if (cursor_.Eof() || cursor_.Bof()) return false;
  cursor_.GetBookmark(key);
  return cursor_.CompareKeys(key.data(), range.High.data(), cursor_.GetKeySize()) <= 0;
}

// The walk stands on the first key of the range and steps on by key. An update leaves every
// key of the walked index where it was, so its step is the index's next key, and it meets as
// many rows as the range held at the start; a delete leaves the cursor on the key after the
// removed one, which is the next to meet. Progress counts the rows against those in the range
// at the start.
bool TDataChangeExecution::ChangeInKeyRange(bool remove, const TConditionKeyRange& range) {
  // Filters an earlier run left would hide rows from the walk.
  target_.SetTableFilters({});
  TStatementTransaction transaction(query_, target_);
  const std::vector<std::int32_t> records = RecordsInRange(range);
  LockRowsAhead(records);
  query_.RowsAffected = 0;
  const auto total = static_cast<std::int64_t>(records.size());
  std::int64_t done = 0;
  std::vector<std::uint8_t> key(static_cast<std::size_t>(cursor_.GetKeySize()));
  const std::span<std::uint8_t> record(target_.RecordBuffer);
  // Each row is read under the statement's lock and only the assigned fields change in it.
  std::optional<TModifiedFieldsKnown> fields_known;
  if (!remove) fields_known.emplace(cursor_, query_);
  bool found = !records.empty();
  if (found) {
    cursor_.FindKey(true, range.Low, 0, true, 0, record);
    // Past every key the search stands on the last one, below the range.
    found = OnKeyInRange(range, key) &&
            cursor_.CompareKeys(key.data(), range.Low.data(), cursor_.GetKeySize()) >= 0;
  }
  while (found) {
    if (Progress(done++, total)) {
      query_.RowsAffected = transaction.Cancel();
      return false;
    }
    target_.NullRow = false;
    if (remove) {
      // The row is the one the walk just read under the statement's own lock: no other writer
      // can have changed it, so the delete compares no image with the stored record.
      cursor_.DeleteRecord({}, false);
      query_.RowsAffected = transaction.RowWritten();
      // The next record of the range as it was scanned is still in it (only this walk writes,
      // and a delete moves no other key): standing on it needs no key compared.
      const auto next = static_cast<std::size_t>(done);
      found = (next < records.size() && !cursor_.Eof() &&
               cursor_.GetPhysicalRecordNumber() == records[next]) ||
              OnKeyInRange(range, key);
      continue;
    }
    if (UpdateCurrentRow(nullptr, true)) query_.RowsAffected = transaction.RowWritten();
    // The range's keys follow one another in the walk and none moves: its rows are the next
    // ones, as many as it held at the start, with no key of the walk's to read and compare.
    found = done < total && cursor_.GetNextRecord(record) == 0;
  }
  query_.RowsAffected = transaction.Finish();
  Progress(total, total);
  return true;
}

bool TDataChangeExecution::ChangeRows(bool remove) {
  const TChangeChecksOff checks_off(query_);
  TJoinPlan& plan = *query_.join_plan_;
  if (const std::optional<TConditionKeyRange> range = WalkedKeyRange(remove)) {
    return ChangeInKeyRange(remove, *range);
  }
  plan.Start(true);
  plan.WritePlan();
  if (WalksTargetAlone()) {
    if (!remove && UpdateKeepsWalkedKeys()) return ChangeInWalk(false, ViewRecords());
    if (remove) {
      const std::optional<std::vector<std::int32_t>> records = ViewRecords();
      if (records) return ChangeInWalk(true, records);
    }
  }
  const PendingRows rows = CollectRows(remove);
  // The walk's filters would hide rows the changes move; the bookmarks find them.
  for (const auto& table : query_.SourceTables) table->DropFilters();
  TStatementTransaction transaction(query_, target_);
  LockRowsAhead(rows.slots);
  query_.RowsAffected = 0;
  const auto total = static_cast<std::int64_t>(rows.Count());
  std::vector<std::uint8_t> here(rows.bookmark_size);
  for (std::int64_t done = 0; done < total; ++done) {
    if (Progress(done, total)) {
      query_.RowsAffected = transaction.Cancel();
      return false;
    }
    const auto row = static_cast<std::size_t>(done);
    if (!FindRow(rows.Bookmark(row), here)) continue;
    // The row as it is now.
    if (cursor_.GetCurrentRecord(target_.RecordBuffer, false) != 0) continue;
    if (remove) {
      target_.NullRow = false;
      cursor_.DeleteRecord(target_.RecordBuffer, false);
    } else if (!UpdateCurrentRow(rows.values.empty() ? nullptr : &rows.values[row])) {
      continue;
    }
    query_.RowsAffected = transaction.RowWritten();
  }
  query_.RowsAffected = transaction.Finish();
  Progress(total, total);
  return true;
}

bool TDataChangeExecution::Run() {
  next_percent_ = 0;
  if (query_.StatementType == kStatementInsert) {
    const bool from_select = std::ranges::any_of(
        query_.SubQueries, [](const auto& sub) { return sub->Role == kRoleInsertSource; });
    if (!from_select) return InsertValues();
    const TReadBatches batches = ReadBatchesOf(query_.SourceTables);
    for (const auto& table : query_.SourceTables) table->Cursor->Refresh();
    WriteTablesInvolved(query_);
    return InsertSelect();
  }
  const TReadBatches batches = ReadBatchesOf(query_.SourceTables);
  for (const auto& table : query_.SourceTables) table->Cursor->Refresh();
  WriteTablesInvolved(query_);
  return ChangeRows(query_.StatementType == kStatementDelete);
}

bool TDataQuery::ExecuteDataChange() { return TDataChangeExecution(*this).Run(); }

}  // namespace dbe
