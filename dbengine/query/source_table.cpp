/*
 * Gives a query access to one table: it resolves the name to a directory, opens a cursor, installs
 * filters and steps through the rows into RecordBuffer. SetTableFilters and AddJoinFilter remember
 * the table's state around each build, so a later run can keep the filters of an unchanged table.
 * FirstRow picks one of three forward paths (slots of the data file, the view's record list, or
 * the cursor), and NextRow continues on that path. The functions at the end cover the reads of all
 * tables of a statement together.
 */
#include "dbengine/query/source_table.h"

#include <algorithm>
#include <optional>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/filters/filter_flag_scope.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/sql/expression_tree.h"
#include "dbengine/sql/expression_tree_search.h"
#include "dbengine/sql/node_values.h"

namespace dbe {

TSourceTable::TSourceTable(TDataQuery& query) : Query(&query), filter_host_(query) {}

TSourceTable::~TSourceTable() {
  if (Cursor != nullptr) {
    try {
      Cursor->CloseCursor();
    } catch (...) {
      // Closing a read cursor has nothing to lose; the destructor must not throw.
    }
    // Released here and not with the members: filter_host_ is declared after Cursor and would be
    // destroyed first, while the cursor's filters still point at it.
    Cursor.reset();
  }
  // Comes after the cursor is closed, as the cursor was opened in this directory. One that is not
  // owned, such as the statement's, stays open.
  if (owned_directory_ && Directory != nullptr) {
    Directory->Session().CloseDirectory(Directory, false);
  }
}

void TSourceTable::SetTableName(const std::string& name) {
  if (Cursor != nullptr) return;
  std::string path = name;
  std::ranges::replace(path, '/', '\\');
  // With the extension ".dat", "sales/east/orders.dat" gives the database "sales\east" and the
  // table "orders". A name that is nothing but the extension is kept whole.
  const std::size_t split = path.find_last_of('\\');
  std::string base = split == std::string::npos ? path : path.substr(split + 1);
  const std::string extension = Query->Statement->Session().DataEngine().DataExtension;
  if (base.size() > extension.size() &&
      CompareIgnoreCase(base.substr(base.size() - extension.size()), extension) == 0) {
    base.resize(base.size() - extension.size());
  }
  DatabaseName.clear();
  if (split != std::string::npos) {
    DatabaseName = path.substr(0, split);
    while (DatabaseName.size() > 1 && DatabaseName.back() == '\\') DatabaseName.pop_back();
  }
  TableName = base;
  // Filled only while empty, so a correlation name set earlier stays.
  if (CorrelationName.empty()) CorrelationName = TableName;
}

void TSourceTable::SetCorrelationName(const std::string& name) {
  if (Cursor == nullptr) CorrelationName = name;
}

TDataDirectory& OpenNamedDatabase(TDataQuery& query, const std::string& database_name,
                                  std::uint8_t right_kind, bool& owned) {
  TQueryStatement& statement = *query.Statement;
  TDataSession& session = statement.Session();
  owned = false;
  if (session.IsServerSession()) {
    // A server's user names databases, never folders: the server says where each one lives
    // and what its user may do there.
    const std::string name = database_name.empty() ? statement.Directory().Name() : database_name;
    std::string folder;
    session.GetDatabaseDirectory(name, folder);
    TDataDirectory* directory = session.OpenDirectory(name, folder, 0, false, true);
    // Until owned is set the caller does not know of the directory, so a failure in here has to
    // close it.
    try {
      session.GetDatabaseRights(name, directory->Rights);
      session.CheckDatabaseRight(*directory, right_kind);
    } catch (...) {
      session.CloseDirectory(directory, false);
      throw;
    }
    owned = true;
    return *directory;
  }
  if (database_name.empty()) return statement.Directory();
  TDataDirectory* directory = nullptr;
  if (CompareIgnoreCase(database_name, "Memory") == 0) {
    directory = session.OpenDirectory("Memory", "", 0, false, true);
  } else {
    // The slashes turned by SetTableName are turned back: "sales\east" is opened as "sales/east/".
    std::string folder = database_name;
    std::ranges::replace(folder, '\\', '/');
    directory = session.OpenDirectory("", folder + "/", 0, false, false);
  }
  owned = true;
  return *directory;
}

TDataDirectory& TSourceTable::OpenDirectory(std::uint8_t right_kind) {
  if (Directory != nullptr) return *Directory;
  Directory = &OpenNamedDatabase(*Query, DatabaseName, right_kind, owned_directory_);
  return *Directory;
}

void TSourceTable::Open(bool writable) {
  if (Cursor != nullptr) return;
  // Held in a local until OpenCursor succeeds; when it throws, IsOpen still says false and Open
  // can be called again.
  auto cursor = std::make_unique<TDataCursor>(OpenDirectory(writable ? Query->RightKind() : 0));
  cursor->SetTableName(TableName);
  cursor->ReadOnly = !writable;
  cursor->Exclusive = Exclusive;
  cursor->OpenCursor();
  Cursor = std::move(cursor);
  RecordBuffer.assign(static_cast<std::size_t>(Cursor->GetRecordSize()), 0);
  columns_ = std::make_unique<TCursorColumnReader>(*Cursor);
}

void TSourceTable::ReadColumn(TExpToken& column) {
  if (NullRow || columns_ == nullptr) {
    // A textual node also gets an empty text, so no value of an earlier row stays in it. The null
    // mark is written last and holds whatever the text write did.
    SetNull(column);
    if (IsTextual(column)) SetNodeText(column, "");
    column.IsNull = 1;
    return;
  }
  columns_->GetFilterColumnValue(RecordBuffer, column);
}

TFilter& TSourceTable::AddTableFilter(std::unique_ptr<TExpToken> condition) {
  TCursorFilters& filters = TCursorFilters::Of(*Cursor);
  filters.ReadsEveryRecord = ReadsInViewOrder;
  // The test keeps a second filter from making this host its own text host, which would send a
  // text search round in circles.
  if (filters.Host != &filter_host_) {
    filter_host_.SetTextHost(filters.Host);
    filters.Host = &filter_host_;
  }
  TFilter& filter = filters.AddFilter(nullptr, "", std::move(condition), nullptr, false, true,
                                      false, false);
  filters.ActivateFilter(&filter);
  return filter;
}

void TSourceTable::DropFilters() {
  // These members point at filters or describe them, so they are cleared together with the
  // filters.
  table_filters_.clear();
  steady_conditions_.clear();
  join_filter_ = nullptr;
  join_filter_state_.reset();
  join_filter_kept_ = false;
  if (Cursor != nullptr && Cursor->FilterHooks() != nullptr) {
    TCursorFilters::Of(*Cursor).DropFilter(nullptr);
  }
}

namespace {

// The condition selects the same records of an unchanged table in every run: nothing in it is
// bound, computed or read from another table at run time.
bool SameInEveryRun(const TExpToken& condition, const TSourceTable& table) {
  // Looks for one node that could change between runs. "Qty > 5" on this table has none; comparing
  // Qty with a function call, another table's column or an IN (SELECT ...) has one.
  return !ContainsNodeWhere(&condition, [&table](const TExpToken& node) {
    switch (node.Kind) {
      case kKindFunction:
      case kKindOldConstant: return true;
      case kKindConstant: return node.SourceExpression != nullptr;
      case kKindColumn: return node.SourceTable != &table;
      case kKindList: return node.Code == kCodeInSelect || node.Code == kCodeNotInSelect;
      default: return false;
    }
  });
}

// The filters' view stands as their build left it: a state was taken then and the table is
// in it still.
bool ViewAsBuilt(TCursorFilters& filters,
                 const std::optional<TCursorFilters::TTableState>& built) {
  // Without a recorded state the answer is no, which costs a rebuild but cannot bring back stale
  // rows.
  return built.has_value() && filters.ViewStillHolds() && filters.CurrentTableState() == *built;
}

}  // namespace

std::size_t TSourceTable::FilterCountFor(std::size_t conditions) {
  // With a limit of 4, three conditions make three filters and six make four, the last testing the
  // fourth to sixth together.
  return std::min(conditions, kMaxTableFilters);
}

// The cheap tests come first, and any parameter in the statement rules out reuse. The change count
// shows whether filters were added or dropped since the build, which addresses alone could miss if
// memory was reused.
bool TSourceTable::KeepsTableFilters(const std::vector<const TExpToken*>& conditions) {
  if (conditions.empty() || table_filters_.size() != FilterCountFor(conditions.size()) ||
      Cursor == nullptr ||
      Cursor->IsRemote() || Cursor->FilterHooks() == nullptr ||
      !Query->Statement->Params.empty()) {
    return false;
  }
  TCursorFilters& filters = TCursorFilters::Of(*Cursor);
  if (filters.ListChanges() != table_filters_changes_ ||
      filters.FilterCount() != static_cast<std::int32_t>(table_filters_.size())) {
    return false;
  }
  for (std::size_t i = 0; i < table_filters_.size(); ++i) {
    const TFilter& held = filters.FilterAt(static_cast<std::int32_t>(i));
    if (&held != table_filters_[i] || !held.Active()) return false;
  }
  // Asked once for the filters' life: the conditions' trees stay as they are while they do.
  if (conditions != steady_conditions_) {
    if (!std::ranges::all_of(conditions, [&](const TExpToken* condition) {
          return SameInEveryRun(*condition, *this);
        })) {
      return false;
    }
    steady_conditions_ = conditions;
  }
  return ViewAsBuilt(filters, table_filters_state_);
}

bool TSourceTable::KeepsJoinFilter(const TFilter& filter) {
  if (&filter != join_filter_ || Cursor == nullptr ||
      Cursor->IsRemote() || Cursor->FilterHooks() == nullptr) {
    return false;
  }
  TCursorFilters& filters = TCursorFilters::Of(*Cursor);
  // The list is asked whether it still holds this filter before Active reads it.
  return filters.FilterCount() == 1 && &filters.FilterAt(0) == &filter && filter.Active() &&
         ViewAsBuilt(filters, join_filter_state_);
}

bool TSourceTable::SetTableFilters(const std::vector<const TExpToken*>& conditions,
                                   const TFilter* join_filter) {
  const bool keeps_join =
      conditions.empty() && join_filter != nullptr && KeepsJoinFilter(*join_filter);
  // FilteredRowCount depends on this flag, so each call sets it anew.
  join_filter_kept_ = keeps_join;
  if (keeps_join || KeepsTableFilters(conditions)) {
    TCursorFilters& filters = TCursorFilters::Of(*Cursor);
    filters.ReadsEveryRecord = ReadsInViewOrder;
    // As an activation leaves it.
    if (!filters.DeferKeyList) Cursor->SetToBegin();
    return keeps_join;
  }
  // Forgotten before anything is rebuilt: should a later step throw, no old state can vouch for
  // half-made filters.
  table_filters_state_.reset();
  steady_conditions_.clear();
  join_filter_ = nullptr;
  join_filter_state_.reset();
  if (conditions.empty() && (Cursor == nullptr || Cursor->FilterHooks() == nullptr ||
                             TCursorFilters::Of(*Cursor).FilterCount() == 0)) {
    // Nothing to drop: dropping would rebuild the unfiltered view's bitmaps over every slot.
    table_filters_.clear();
    return false;
  }
  DropFilters();
  if (conditions.empty()) return false;
  TCursorFilters& filters = TCursorFilters::Of(*Cursor);
  // Taken before the first filter's own read: a change seen only then leaves no state, which
  // only costs the next run the reuse.
  const TCursorFilters::TTableState before = filters.CurrentTableState();
  // Filters are made from copies, so the query's own condition trees stay whole for the next run.
  const std::size_t count = FilterCountFor(conditions.size());
  for (std::size_t i = 0; i < count; ++i) {
    // The last filter's activation builds the view's key list and moves to its start: the
    // views in between need neither.
    std::optional<TFilterFlagScope> deferred;
    // The scope ends with each pass of the loop, so the last filter is added with the flag as it
    // was on entry.
    if (i + 1 < count) deferred.emplace(filters.DeferKeyList);
    std::unique_ptr<TExpToken> condition = CopyExpressionTree(conditions[i]);
    if (i + 1 == count) {
      for (std::size_t j = count; j < conditions.size(); ++j) {
        AddConjunct(condition, CopyExpressionTree(conditions[j]));
      }
    }
    table_filters_.push_back(&AddTableFilter(std::move(condition)));
  }
  // Read after the last filter went in, since adding them changes the count that KeepsTableFilters
  // compares.
  table_filters_changes_ = filters.ListChanges();
  if (filters.CurrentTableState() == before) table_filters_state_ = before;
  return false;
}

TFilter& TSourceTable::AddJoinFilter(std::unique_ptr<TExpToken> condition) {
  join_filter_state_.reset();
  join_filter_kept_ = false;
  TCursorFilters& filters = TCursorFilters::Of(*Cursor);
  // Only a filter alone on the cursor is kept: its rows before it are then the table's own.
  const bool alone = filters.FilterCount() == 0;
  // Counted before the filter goes in: if the table has 500 rows and the join lets 20 through, a
  // later run that keeps the filter still reports 500 to the join order.
  if (alone) rows_before_join_filter_ = Cursor->GetRecordCount();
  // As for the table's own filters: a change seen only by the build leaves no state.
  const TCursorFilters::TTableState before = filters.CurrentTableState();
  TFilter& filter = AddTableFilter(std::move(condition));
  join_filter_ = &filter;
  // Beside other filters no state is stored, and KeepsJoinFilter then refuses the filter.
  if (alone && filters.CurrentTableState() == before) join_filter_state_ = before;
  return filter;
}

bool TSourceTable::FiltersWalkIndex(std::int32_t index) const {
  return !Cursor->IsRemote() && Cursor->FilterHooks() != nullptr &&
         index != TDataCursor::kNoIndex && index != kTextIndexEntry;
}

bool TSourceTable::HasFilteredView(std::int32_t index) const {
  return FiltersWalkIndex(index) && TCursorFilters::Of(*Cursor).Filtered();
}

bool TSourceTable::HasWholeView(std::int32_t index) const {
  return FiltersWalkIndex(index) && !TCursorFilters::Of(*Cursor).Filtered() &&
         Cursor->RangeKeysAre(false, {}, {});
}

// Both fast paths are switched off first, so nothing of an earlier pass is continued. Slot order
// needs an unfiltered local table, view order a filtered one with a list for the active index;
// otherwise the cursor walks from its start.
bool TSourceTable::FirstRow() {
  reading_view_ = false;
  stored_runs_.reset();
  const std::int32_t index = Cursor->ActiveIndex();
  const bool filtered = Cursor->FilterHooks() != nullptr && TCursorFilters::Of(*Cursor).Filtered();
  if (ReadsInFileOrder && !filtered && !Cursor->IsRemote() && Cursor->Table() != nullptr) {
    stored_runs_.emplace(Cursor->Table()->DataFile());
    stored_runs_changes_ = Cursor->Table()->DataFile().GetChangeCount();
    // Slots are numbered from 1.
    next_slot_ = 1;
    return NextRow();
  }
  if (ReadsInViewOrder && HasFilteredView(index)) {
    view_filters_ = &TCursorFilters::Of(*Cursor);
    const bool listed = ReadOnCachesFirst(*Cursor, [&] {
      return view_filters_->RecordsInIndexOrder(index, view_records_);
    });
    // When no list can be had, the pass falls through to the cursor.
    if (listed) {
      next_view_record_ = 0;
      reading_view_ = true;
      return NextRow();
    }
  }
  Cursor->SetToBegin();
  return NextRow();
}

bool TSourceTable::NextStoredRow() {
  const TReadScope read(*Cursor);
  TDataFile& file = Cursor->Table()->DataFile();
  // The read may have been given up and taken again since the runs were read: a change seen
  // since (another process's, or a flush of this one) outdates them.
  if (file.GetChangeCount() != stored_runs_changes_) {
    stored_runs_->Forget();
    stored_runs_changes_ = file.GetChangeCount();
  }
  // Read anew for each row, under the read scope, so the end follows the file as it stands now.
  const std::int32_t last = file.State().LastRecordNumber();
  while (next_slot_ <= last) {
    const std::int32_t slot = next_slot_++;
    std::span<const std::uint8_t> bytes = stored_runs_->Stored(slot);
    // Declared outside the test because bytes may point into the handle's record, which has to
    // live until it is copied.
    std::optional<TRecordHandle> cached;
    // Too short to hold a status byte means the run reader has no image of this slot, so the
    // record cache supplies it.
    if (bytes.size() <= kStatusAt) {
      cached.emplace(file, slot);
      bytes = cached->Bytes();
    }
    if (bytes.size() <= kStatusAt || bytes[kStatusAt] == kRecordDeleted) continue;
    CopyRecordImage(bytes, RecordBuffer);
    WriteInt32LE(slot, std::span(RecordBuffer).subspan(kPrefixValueAt, 4));  // as a cursor read
    // Works on the copy in RecordBuffer, so it has to follow the copying.
    Cursor->ComputeFields(RecordBuffer);
    return true;
  }
  return false;
}

bool TSourceTable::NextRow() {
  NullRow = false;
  if (stored_runs_) {
    if (NextStoredRow()) return true;
    // The end of the slots ends this path; a new forward pass starts with FirstRow.
    stored_runs_.reset();
  } else if (reading_view_) {
    // The read may run twice, first on the caches and then again, so each try starts from the same
    // list position. Without this, records passed in an abandoned try would be skipped.
    const std::size_t from = next_view_record_;
    const bool found = ReadOnCachesFirst(*Cursor, [&] {
      next_view_record_ = from;
      TCursorFilters& filters = *view_filters_;
      while (next_view_record_ < view_records_.size()) {
        // A listed record that ReadInView turns down is passed over, and the position has moved on
        // before the result is known.
        if (filters.ReadInView(view_records_[next_view_record_++], RecordBuffer)) return true;
      }
      return false;
    });
    if (found) return true;
  } else if (Cursor->GetNextRecord(RecordBuffer) == 0) {
    return true;
  }
  NullRow = true;
  return false;
}

bool TSourceTable::TakeNextRows(const std::function<bool()>& take) {
  // The other paths have no list to run through, so they go row by row with the same results for
  // take.
  if (!reading_view_) {
    while (NextRow()) {
      if (!take()) return false;
    }
    return true;
  }
  // A file read that finds the caches outdated ends the statement's cached read, which makes
  // the whole result again: no row is taken twice.
  const TReadScope read(*Cursor);
  TCursorFilters& filters = *view_filters_;
  while (next_view_record_ < view_records_.size()) {
    // The position is advanced before take is called, so when take stops the pass, a later call
    // goes on with the row after it.
    if (!filters.ReadInView(view_records_[next_view_record_++], RecordBuffer)) continue;
    NullRow = false;
    if (!take()) return false;
  }
  NullRow = true;
  return true;
}

bool TSourceTable::LastRow() {
  // Backward steps use the cursor alone. The fast paths have to be left, as they do not move the
  // cursor and a later NextRow would go on from their old position.
  reading_view_ = false;
  stored_runs_.reset();
  Cursor->SetToEnd();
  return PriorRow();
}

bool TSourceTable::PriorRow() {
  NullRow = false;
  if (Cursor->GetPriorRecord(RecordBuffer) == 0) return true;
  NullRow = true;
  return false;
}

std::int32_t TSourceTable::FilteredRowCount() {
  return join_filter_kept_ ? rows_before_join_filter_ : Cursor->GetRecordCount();
}

TReadBatches ReadBatchesOf(const std::vector<std::unique_ptr<TSourceTable>>& tables) {
  TReadBatches batches;
  for (const auto& table : tables) {
    // Tables whose cursor is not open have nothing to lock and are left out.
    if (table->Cursor != nullptr) batches.Add(*table->Cursor);
  }
  return batches;
}

bool ReadOnCaches(const std::vector<std::unique_ptr<TSourceTable>>& tables,
                  const std::function<void()>& read) {
  try {
    // Every table's scope is held until read returns, and one table whose caches are not current
    // stops the attempt before read has run. The scopes are inside the try, so they are gone
    // before the catch returns false. Exceptions other than TCachesOutdated go on to the caller.
    std::vector<std::unique_ptr<TCachedReadScope>> scopes;
    for (const auto& table : tables) {
      if (table->Cursor == nullptr) continue;
      scopes.push_back(std::make_unique<TCachedReadScope>(*table->Cursor));
      if (!scopes.back()->Current()) return false;
    }
    read();
  } catch (const TCachesOutdated&) {
    return false;
  }
  return true;
}

}  // namespace dbe
