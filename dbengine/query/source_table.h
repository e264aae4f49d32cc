// TSourceTable: one table a query reads (a FROM entry or a JOIN target): its names, its own
// read cursor, the buffer of its current record and the filters that restrict it. The query
// owns it; the cursor belongs to it and closes with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/cursor/cursor_read_scope.h"
#include "dbengine/filters/cursor_column_reader.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/filters/record_run_reader.h"
#include "dbengine/query/source_filter_host.h"
#include "dbengine/query/statement_model.h"

namespace dbe {

class TDataCursor;
class TDataDirectory;
class TFilter;

// The database a table name's folder part names (empty: the statement's own), opened through
// the statement's session: a folder, the in-memory database, or, in a database server's
// session, the database of that name, whose rights the server gives and checks for
// right_kind. owned: the caller closes the directory through the session.
TDataDirectory& OpenNamedDatabase(TDataQuery& query, const std::string& database_name,
                                  std::uint8_t right_kind, bool& owned);

class TSourceTable {
 public:
  explicit TSourceTable(TDataQuery& query);
  ~TSourceTable();
  TSourceTable(const TSourceTable&) = delete;
  TSourceTable& operator=(const TSourceTable&) = delete;

  // Takes the name as written (forward slashes become backslashes): a name with a folder
  // selects that folder's database; "Memory\t" the in-memory one. The correlation name follows
  // the table name while none was given. Nothing while the cursor is open.
  void SetTableName(const std::string& name);
  void SetCorrelationName(const std::string& name);

  // The table's database, opened on first use (a folder's or the in-memory one is owned). In a
  // database server's session the server checks its user's right_kind on it (TDataQuery::
  // RightKind).
  TDataDirectory& OpenDirectory(std::uint8_t right_kind = 0);
  // Opens the table's cursor read-only (or writable) in its database and sizes the buffer. A
  // writable table is the one a data change writes: a server checks the statement's right on
  // it, the read right on the others.
  void Open(bool writable);
  bool IsOpen() const { return Cursor != nullptr; }
  // Reads a column bound to this table from the current record; NULL while the table stands
  // on no row of an outer join.
  void ReadColumn(TExpToken& column);
  // A condition on this table alone becomes a filter of its cursor; returns the filter.
  TFilter& AddTableFilter(std::unique_ptr<TExpToken> condition);
  // Makes copies of the conditions, in order, the cursor's only filters. The filters of the
  // last call stay, bitmaps and all, while they are still the cursor's only filters, active,
  // their conditions hold nothing that may differ between runs (a parameter, a function, an
  // outer value) and the table is as their build saw it: a statement run again on an unchanged
  // table then neither optimizes nor builds them again.
  // join_filter: the join filter the last run left on the cursor (AddJoinFilter), or null. It
  // stays, key list and all, where the table has no condition of its own, it is still the
  // cursor's only active filter and the table is as its build saw it; true then, and the caller
  // takes it over.
  bool SetTableFilters(const std::vector<const TExpToken*>& conditions,
                       const TFilter* join_filter = nullptr);
  // A join's condition on this table with the outer tables' values folded in, as its filter; the
  // table's state is kept for SetTableFilters to keep the filter by.
  TFilter& AddJoinFilter(std::unique_ptr<TExpToken> condition);
  void DropFilters();
  // Steps through the records the filters pass, into RecordBuffer; false at either end.
  // With ReadsInViewOrder, a filtered table's rows going forwards come straight from its view's
  // list, without moving the cursor; with ReadsInFileOrder, an unfiltered local table's rows
  // come in slot order from its data file (see NextStoredRow).
  bool FirstRow();
  bool NextRow();
  // The rows NextRow would give from here on, each in RecordBuffer, handed to take until it
  // returns false; false when take stopped them. A forward read in view order reads them all
  // in one read of the table instead of one per row.
  bool TakeNextRows(const std::function<bool()>& take);
  // Whether the table's cursor is local and filtered, with a key list possible for the index.
  bool HasFilteredView(std::int32_t index) const;
  // Whether the table's cursor is local with its filters installed, none active, and no range:
  // every record is in view, and the filters' walk of the index reads them all.
  bool HasWholeView(std::int32_t index) const;
  bool LastRow();
  bool PriorRow();
  // The rows the table's own filters pass: a join filter kept from the last run does not count,
  // as the join order is chosen before the joins make theirs.
  std::int32_t FilteredRowCount();

  TDataQuery* Query;
  TDataDirectory* Directory = nullptr;  // not owned unless owned_directory_
  std::unique_ptr<TDataCursor> Cursor;
  std::uint16_t JoinLevel = 0;
  std::uint16_t TableNumber = 0;
  std::string DatabaseName;  // empty: the statement's database
  std::string TableName;
  std::string CorrelationName;
  bool Exclusive = false;
  std::vector<std::uint8_t> RecordBuffer;
  // The table stands on no record: an outer join found no match, or the rows ended.
  bool NullRow = false;
  // The rows are only read (a canned result): forwards they need no cursor position, and the
  // filters may build their lists from the records that are read anyway.
  bool ReadsInViewOrder = false;
  // The caller takes the rows in any order (a result whose order the rows do not decide).
  bool ReadsInFileOrder = false;
  std::int32_t Line = 0;
  std::int32_t Column = 0;

 private:
  // A cursor holds at most TCursorFilters::kMaxFilters filters, one of them a join's: past this
  // many conditions, the last filter tests the rest of them together.
  static constexpr std::size_t kMaxTableFilters = TCursorFilters::kMaxFilters / 2;
  static std::size_t FilterCountFor(std::size_t conditions);
  bool KeepsTableFilters(const std::vector<const TExpToken*>& conditions);
  bool KeepsJoinFilter(const TFilter& filter);
  // The cursor is local with its filters installed, and the index one that the filters walk.
  bool FiltersWalkIndex(std::int32_t index) const;
  // The next live record in slot order into RecordBuffer, read in long runs past the record
  // cache: a pass over a table larger than the cache would otherwise evict and read back every
  // record, one index step and one cache entry per row. Slots the cache holds come from it.
  bool NextStoredRow();

  std::unique_ptr<TCursorColumnReader> columns_;
  TSourceFilterHost filter_host_;
  bool owned_directory_ = false;
  // The filters the last SetTableFilters made, in the cursor's order, the filter list's change
  // count once they were in, and the table's state their estimates saw (none when it moved
  // while they were made).
  std::vector<const TFilter*> table_filters_;
  std::uint64_t table_filters_changes_ = 0;
  std::optional<TCursorFilters::TTableState> table_filters_state_;
  // The conditions last found to select the same records in every run while the filters made
  // from them stay.
  std::vector<const TExpToken*> steady_conditions_;
  // The join filter AddJoinFilter made last and the table's state it saw (none when it moved).
  const TFilter* join_filter_ = nullptr;
  std::optional<TCursorFilters::TTableState> join_filter_state_;
  // The cursor's rows before the join filter went in, and whether SetTableFilters kept it.
  std::int32_t rows_before_join_filter_ = 0;
  bool join_filter_kept_ = false;
  // The view's records of a forward read in view order, and the next one to read.
  bool reading_view_ = false;
  TCursorFilters* view_filters_ = nullptr;  // the cursor's, looked up once per pass
  std::vector<std::int32_t> view_records_;
  std::size_t next_view_record_ = 0;
  // A forward pass in slot order: the runs read, the data file's change count they were read
  // at, and the next slot.
  std::optional<TRecordRunReader> stored_runs_;
  std::int32_t stored_runs_changes_ = 0;
  std::int32_t next_slot_ = 0;
};

// The reads of a statement's tables, one batch per table: each table's read lock is kept across
// rows (and given up at the engine's intervals) instead of taken for every row.
TReadBatches ReadBatchesOf(const std::vector<std::unique_ptr<TSourceTable>>& tables);
// Runs read with every table's reads served by its current caches, no read lock taken unless
// a file read must be made (TDataTable::BeginCachedRead). False when that cannot be: a table
// whose caches are not current, a remote one, or a file read that found the caches outdated
// midway; read must then run again under the read batches, and so must leave nothing behind
// that a run from its start would not put right.
bool ReadOnCaches(const std::vector<std::unique_ptr<TSourceTable>>& tables,
                  const std::function<void()>& read);

}  // namespace dbe
