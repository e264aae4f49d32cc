/*
 * Runs a script one statement at a time and hands the result cursor of the last one to the
 * dataset. A change of the SQL lines closes the query, drops the statement and parses the text
 * again, which leaves the first statement in processed_sql_ and the place after it in position_.
 * ExecuteSQL then loops: prepare, execute, parse the next statement. Open reaches it through
 * CreateCursor, ExecSQL calls it directly and opens on the cursor it got. The result cursor
 * belongs to statement_, so the cursor must be given up before the statement is destroyed. A
 * master's moves close and open the query again.
 */
#include "dbengine/components/query_component.h"

#include <algorithm>

#include "dbengine/components/database_component.h"
#include "dbengine/components/provider_params.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "platform/classlib/abort_exception.h"
#include "platform/classlib/field.h"
#include "platform/classlib/filer.h"
#include "platform/classlib/message_text.h"
#include "platform/classlib/provider_support.h"

namespace dbc {

// --- SQL lines --------------------------------------------------------------------------------

void TSqlLines::Clear() {
  lines_.clear();
  changed_();
}

void TSqlLines::Add(const std::string& line) {
  lines_.push_back(line);
  changed_();
}

// An equal text returns early, so setting it again does not close an open query. CR, LF and CR LF
// each end a line: "a\r\nb" gives "a" and "b", and a text that ends in a break keeps a last empty
// line. The query is told once, after all lines are in place.
void TSqlLines::SetText(const std::string& text) {
  if (text == Text()) return;
  lines_.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines_.push_back(text.substr(start, end - start));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  changed_();
}

std::string TSqlLines::Text() const {
  std::string text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines_[i];
  }
  return text;
}

// --- The master link ------------------------------------------------------------------------

classlib::TDataSet* TLEDRAQueryDataLink::GetDetailDataSet() { return &query_; }

void TLEDRAQueryDataLink::ActiveChanged() {
  if (query_.Active()) query_.RefreshParams();
}

// Only a change of the record as a whole, reported with a null field, runs the query again; a
// change to a single field does not.
void TLEDRAQueryDataLink::RecordChanged(classlib::TField* field) {
  if (field == nullptr && query_.Active()) query_.RefreshParams();
}

void TLEDRAQueryDataLink::CheckBrowseMode() {
  if (query_.Active()) query_.CheckBrowseMode();
}

// --- The query --------------------------------------------------------------------------------

TLEDRAQuery::TLEDRAQuery(classlib::TComponent* owner)
    : TLEDRADBDataSet(owner), sql_([this] { QueryChanged(); }) {}

TLEDRAQuery::~TLEDRAQuery() {
  Destroying();
  try {
    // A preparation of the user's still holds the database: hand it back to its session.
    Disconnect();
  } catch (...) {
    // The statement goes whatever the engine reports.
  }
  statement_.reset();
}

void TLEDRAQuery::SetDataSource(classlib::TDataSource* source) {
  // Checked before the link is made, since in a circle each refresh would set off the next. A null
  // source skips the check.
  if (source != nullptr && IsLinkedTo(source)) {
    classlib::DatabaseError("Circular data links are not allowed");
  }
  data_link_.SetDataSource(source);
}

void TLEDRAQuery::GetDetailLinkFields(std::vector<classlib::TField*>& master,
                                      std::vector<classlib::TField*>& detail) {
  master.clear();
  detail.clear();
  const classlib::TDataSet* master_set = data_link_.DataSet();
  if (master_set == nullptr) return;
  for (std::size_t i = 0; i < params_.Count(); ++i) {
    classlib::TField* master_field = master_set->FindField(params_[i].Name);
    if (master_field == nullptr) continue;
    master.push_back(master_field);
    if (classlib::TField* own = FindField(params_[i].Name)) detail.push_back(own);
  }
}

// Closing and opening runs the SQL again, and ExecuteStatement then fetches the master's values.
// Controls are enabled again on both ways out, so that each DisableControls has its counterpart.
void TLEDRAQuery::RefreshParams() {
  DisableControls();
  try {
    const classlib::TDataSet* master = data_link_.DataSet();
    if (master != nullptr && master->Active() && master->State() != classlib::dsSetKey) {
      Close();
      Open();
    }
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

void TLEDRAQuery::BindMasterValues() {
  const classlib::TDataSet* master = data_link_.DataSet();
  if (master == nullptr) return;
  for (std::size_t i = 0; i < params_.Count(); ++i) {
    TLEDRAParam& param = params_[i];
    // A bound parameter keeps its own value, even if the master has a field of that name.
    if (param.Bound()) continue;
    param.AssignField(master->FieldByName(param.Name));
    // Unbound again: the next run takes the master's values of then.
    param.SetBound(false);
  }
}

bool TLEDRAQuery::SetConnectionFlag(int flag, bool on) {
  // The statement is dropped only if this flag is the sole one set: clearing flag 1 compares with
  // 1 << 1 = 2, so flags of 3 keep it and flags of 2 do not. The range check keeps the shift
  // valid. It must happen before the inherited call, which may let the database go.
  if (!on && flag >= 0 && flag <= 15 && ConnectionFlags() == (1u << flag)) UnPrepare();
  return TLEDRADBDataSet::SetConnectionFlag(flag, on);
}

void TLEDRAQuery::Disconnect() {
  // Closing comes first because an open dataset still uses the statement's cursor; ReleasePrepared
  // then also covers a query that was prepared but not opened.
  Close();
  ReleasePrepared();
}

void TLEDRAQuery::ReleasePrepared() {
  UnPrepare();
  SetConnectionFlag(kFlagPrepared, false);
}

std::optional<classlib::TIndexDef> TLEDRAQuery::PSGetDefaultOrder() {
  if (auto order = TLEDRADBDataSet::PSGetDefaultOrder()) return order;
  return classlib::GetIndexForOrderBy(sql_.Text(), *this);
}

const classlib::TParams* TLEDRAQuery::PSGetParams() {
  // The same member is filled again on each call, so the list a caller got earlier changes with
  // the next call.
  ToProviderParams(params_, provider_params_);
  return &provider_params_;
}

void TLEDRAQuery::PSSetParams(const classlib::TParams& params) {
  if (params.Count() != 0) params_ = ToLEDRAParams(params);
  Close();
}

std::string TLEDRAQuery::PSGetTableName() { return classlib::GetTableNameFromSQL(sql_.Text()); }

void TLEDRAQuery::PSSetCommandText(const std::string& text) {
  if (!text.empty()) sql_.SetText(text);
}

void TLEDRAQuery::DefineProperties(classlib::TFiler& filer) {
  TLEDRADBDataSet::DefineProperties(filer);
  // An ancestor of another class gives null here and counts as no ancestor.
  const auto* ancestor = dynamic_cast<const TLEDRAQuery*>(filer.Ancestor());
  const bool has_data =
      ancestor != nullptr ? !params_.IsEqual(ancestor->params_) : params_.Count() > 0;
  filer.DefineBinaryProperty(
      "ParamData", [this](classlib::TStream& stream) { params_.ReadCollection(stream); },
      [this](classlib::TStream& stream) { params_.WriteCollection(stream); }, has_data);
}

void TLEDRAQuery::ImportTable(const std::string& file_name, char delimiter, bool read_headers,
                              const std::vector<std::string>& fields,
                              const TTransferFormats& formats) {
  // Must come first: without an open dataset there is no cursor_ to dereference.
  CheckActive();
  ImportFromFile(*cursor_, file_name, delimiter, read_headers, fields, formats);
}

void TLEDRAQuery::ExportTable(const std::string& file_name, char delimiter, bool write_headers,
                              const std::vector<std::string>& fields,
                              const TTransferFormats& formats) {
  CheckActive();
  ExportToFile(*cursor_, file_name, delimiter, write_headers, fields, formats);
}

void TLEDRAQuery::LoadFromStream(classlib::TStream& stream) {
  CheckActive();
  LoadFromStreamInto(*cursor_, stream);
}

void TLEDRAQuery::SaveToStream(classlib::TStream& stream) {
  CheckActive();
  SaveToStreamFrom(*cursor_, stream);
}

void TLEDRAQuery::SetMaxRowCount(std::int32_t count) {
  max_row_count_ = count;
  if (statement_ != nullptr) statement_->MaxRowCount = count;
}

void TLEDRAQuery::SetReadOnly(bool on) {
  CheckInactive();
  read_only_ = on;
}

// read_only_ is set by SetReadOnly, and by ExecuteSQL when the result cannot be edited.
bool TLEDRAQuery::GetCanModify() const { return !read_only_ && TLEDRADBDataSet::GetCanModify(); }

void TLEDRAQuery::QueryChanged() {
  position_ = {};
  // While loading, the text is only parsed: the parameter list is left alone, so values read from
  // the stream are not replaced, and nothing is closed.
  if (Loading()) {
    ParseParams(false);
    return;
  }
  Close();
  UnPrepare();
  ParseParams(CreatesParams());
  DataEvent(classlib::dePropertyChange);
}

void TLEDRAQuery::ParseParams(bool create) {
  // Keeps the start of the statement about to be parsed, so that a retry can go back to it.
  saved_position_ = position_;
  const std::string text = sql_.Text();
  if (!create) {
    processed_sql_ = ParseSQL(text, position_, nullptr);
    return;
  }
  TLEDRAParams fresh;
  processed_sql_ = ParseSQL(text, position_, &fresh);
  // The new list takes over the values of the old one before replacing it, so an edit of the text
  // does not lose them.
  fresh.AssignValues(params_);
  params_ = std::move(fresh);
}

bool TLEDRAQuery::CreatesParams() const {
  return ParamCheck || HasState(classlib::csDesigning);
}

void TLEDRAQuery::SetPrepared(bool on) {
  CheckInactive();
  if (on == Prepared()) return;
  // Unpreparing leaves kFlagPrepared set, so the database stays held until ReleasePrepared clears
  // the flag.
  if (!on) {
    UnPrepare();
    return;
  }
  // The flag comes before Prepare, which needs the database's handle. If preparing fails, the flag
  // is cleared only when this call was the one that set it.
  const bool held = SetConnectionFlag(kFlagPrepared, true);
  try {
    Prepare();
  } catch (...) {
    if (!held) SetConnectionFlag(kFlagPrepared, false);
    throw;
  }
}

void TLEDRAQuery::UnPrepare() {
  // The cursor belongs to the statement and would dangle once that is gone.
  held_result_ = nullptr;
  statement_.reset();
}

void TLEDRAQuery::Prepare() {
  // Calling it again with a statement in place does nothing, so whoever wants another statement
  // must call UnPrepare first.
  if (statement_ != nullptr) return;
  if (processed_sql_.find_first_not_of(" \t\r\n") == std::string::npos) {
    classlib::DatabaseError("No SQL statement available");
  }
  auto statement = std::make_unique<dbe::TQueryStatement>(*Database()->Handle());
  statement->RequestLive = RequestLive;
  statement->MaxRowCount = max_row_count_;
  statement->Prepare(processed_sql_, position_.StatementLine, position_.StatementColumn);
  // Stored only after the engine accepted the text; a failure leaves statement_ null and Prepared
  // false.
  statement_ = std::move(statement);
}

void TLEDRAQuery::RollBackScript(bool script_transaction) {
  TLEDRADatabase* database = Database();
  // Only a transaction the script itself started is rolled back; one the application opened stays
  // as it is.
  if (script_transaction && database != nullptr && database->InTransaction()) {
    database->Rollback();
  }
}

bool TLEDRAQuery::HandleStatementError(const std::exception& error, TAbortAction& action,
                                       bool script_transaction) {
  // Without a handler, or in the designer, false makes ExecuteSQL throw the original error on. An
  // abort throws EAbort in its place. A retry sets position_ back to the start of the failed
  // statement, so the loop parses and runs it again; continuing leaves position_ after it.
  if (!OnQueryError || HasState(classlib::csDesigning)) {
    RollBackScript(script_transaction);
    return false;
  }
  OnQueryError(*this, error, action);
  if (action == aaAbort) {
    RollBackScript(script_transaction);
    throw classlib::EAbort();
  }
  if (action == aaRetry) position_ = saved_position_;
  return true;
}

void TLEDRAQuery::ExecuteStatement(dbe::TDataCursor*& result, bool& script_transaction) {
  dbe::TQueryStatement& statement = *statement_;
  const std::uint8_t kind = statement.StatementType;
  if (kind >= dbe::kStatementSelect && kind <= dbe::kStatementDelete) {
    if (OnQueryProgress) {
      statement.QueryProgress = [this](std::int32_t percent, bool& abort) {
        OnQueryProgress(*this, static_cast<std::uint16_t>(percent), abort);
      };
    }
    // The handler runs before the master's values are fetched, so a parameter it binds is not
    // overwritten by the master.
    if (params_.Count() > 0 && OnGetParams) OnGetParams(*this);
    if (DataSource() != nullptr) BindMasterValues();
  } else if (kind == dbe::kStatementStartTransaction) {
    // The flag lives in ExecuteSQL across statements: set here, it lets an error in a later
    // statement roll the transaction back, until a COMMIT or ROLLBACK clears it.
    script_transaction = true;
  } else if (kind == dbe::kStatementRollback || kind == dbe::kStatementCommit) {
    script_transaction = false;
  } else {
    WireTableStatementEvents(statement, kind);
  }
  if (BeforeExecute) BeforeExecute(*this);
  plan_.clear();
  statement.GeneratePlan = GeneratePlan;
  statement.MaxRowCount = max_row_count_;
  try {
    statement.Execute(result, params_.ToEngine());
  } catch (...) {
    // The statement can outlive this run, so its callbacks are removed on failure as well as on
    // success. The next run then wires just the events assigned at that time.
    ClearStatementEvents(statement);
    throw;
  }
  ClearStatementEvents(statement);
  ++statements_run_;
  // A SELECT's rows are kept apart and replaced by the next SELECT's, while the rows of other
  // statements add up.
  if (kind == dbe::kStatementSelect) {
    select_rows_ = statement.RowsAffected;
  } else {
    rows_affected_ += statement.RowsAffected;
  }
  execution_time_ += statement.ExecutionTime;
  plan_ = statement.Plan();
  if (AfterExecute) AfterExecute(*this);
}

void TLEDRAQuery::WireTableStatementEvents(dbe::TQueryStatement& statement, std::uint8_t kind) {
  const auto progress = [this, &statement](TProgressEvent& event) {
    if (!event) return;
    statement.QueryProgress = [this, &event](std::int32_t percent, bool&) {
      // Clamped before the cast, since -1 would otherwise become 65535 as an unsigned percent. The
      // abort flag is ignored: these events have no way to stop the operation.
      event(*this, static_cast<std::uint16_t>(std::clamp(percent, 0, 100)));
    };
  };
  const auto stepped = [this, &statement](TSteppedProgressEvent& step, TLogEvent& log) {
    if (step) {
      statement.StepProgress = [this, &step](const std::string& text, std::int32_t percent) {
        step(*this, text, static_cast<std::uint16_t>(std::clamp(percent, 0, 100)));
      };
    }
    if (log) {
      statement.Log = [this, &log](const std::string& line) { log(*this, line); };
    }
  };
  const auto data_lost = [this, &statement] {
    if (!OnDataLost) return;
    statement.DataLost = [this](std::int32_t cause, const std::string& context, bool& keep_going,
                                bool& stop_asking) {
      // A cause outside the known range is reported as dlUnknown, so the cast never yields a value
      // the enum does not name.
      const auto known = static_cast<TDataLossCause>(
          cause >= dlUnknown && cause <= dlFieldConversion ? cause : dlUnknown);
      OnDataLost(*this, known, context, keep_going, stop_asking);
    };
  };
  switch (kind) {
    case dbe::kStatementAlterTable:
      progress(OnAlterProgress);
      data_lost();
      break;
    case dbe::kStatementOptimizeTable: progress(OnOptimizeProgress); break;
    case dbe::kStatementExportTable: progress(OnExportProgress); break;
    case dbe::kStatementImportTable: progress(OnImportProgress); break;
    case dbe::kStatementVerifyTable: stepped(OnVerifyProgress, OnVerifyLog); break;
    case dbe::kStatementRepairTable: stepped(OnRepairProgress, OnRepairLog); break;
    case dbe::kStatementUpgradeTable: stepped(OnUpgradeProgress, OnUpgradeLog); break;
    case dbe::kStatementCreateIndex:
      progress(OnIndexProgress);
      data_lost();
      break;
    default: break;
  }
}

void TLEDRAQuery::ClearStatementEvents(dbe::TQueryStatement& statement) {
  statement.QueryProgress = nullptr;
  statement.StepProgress = nullptr;
  statement.Log = nullptr;
  statement.DataLost = nullptr;
}

dbe::TDataCursor* TLEDRAQuery::ExecuteSQL() {
  const std::string text = sql_.Text();
  // A prepared statement is reused only if it is the whole script. "SELECT 1" has 8 characters and
  // leaves Position at 9, so it is kept; with more text to come, it is dropped and prepared anew
  // in the loop.
  if (statement_ != nullptr && position_.Position <= text.size()) UnPrepare();
  rows_affected_ = 0;
  statements_run_ = 0;
  // -1 stands for no SELECT run yet, which differs from a SELECT that found 0 rows.
  select_rows_ = -1;
  execution_time_ = 0;
  TAbortAction action = aaContinue;
  bool reparse = false;
  bool script_transaction = false;
  dbe::TDataCursor* result = nullptr;
  // After a script of several statements, position_ and processed_sql_ describe a later one.
  // Parsing from the start again, also after a failure, makes the next run begin with the first.
  const auto reparse_whole = [&] {
    if (!reparse) return;
    position_ = {};
    ParseParams(CreatesParams());
  };
  try {
    for (;;) {
      // Outside the inner try: an error in preparing does not reach OnQueryError but ends the
      // script.
      Prepare();
      if (position_.Position <= text.size()) reparse = true;
      try {
        ExecuteStatement(result, script_transaction);
      } catch (const classlib::Exception& error) {
        result = nullptr;
        if (!HandleStatementError(error, action, script_transaction)) throw;
      }
      // Leaves the loop with the last statement still in place, because the result cursor lives in
      // it.
      if (position_.Position > text.size()) break;
      ParseParams(CreatesParams());
      if (processed_sql_.find_first_not_of(" \t\r\n") == std::string::npos) break;
      UnPrepare();
    }
  } catch (...) {
    UnPrepare();
    reparse_whole();
    throw;
  }
  if (result != nullptr && (result->ReadOnly || !statement_->LiveResult)) read_only_ = true;
  // A lone SELECT of 10 rows reports 10. An UPDATE of 3 rows followed by that SELECT makes two
  // statements and reports 3.
  if (statements_run_ == 1 && select_rows_ >= 0) rows_affected_ = select_rows_;
  reparse_whole();
  return result;
}

void TLEDRAQuery::ExecSQL() {
  CheckInactive();
  SetConnectionFlag(kFlagCursor, true);
  try {
    if (sql_.Count() == 0) classlib::DatabaseError("No SQL statement available");
    held_result_ = ExecuteSQL();
    // For a SELECT the dataset opens on the cursor already at hand: exec_opening_ tells
    // CreateCursor to take held_result_ and not run the script twice. Statement and kFlagCursor
    // then stay until CloseCursor; in all other cases they are given up here.
    if (statement_ != nullptr && statement_->StatementType == dbe::kStatementSelect &&
        held_result_ != nullptr) {
      exec_opening_ = true;
      try {
        Open();
      } catch (...) {
        // Reset on failure too, or a later Open would take held_result_ and not run the SQL.
        exec_opening_ = false;
        throw;
      }
      exec_opening_ = false;
      return;
    }
    held_result_ = nullptr;
    UnPrepare();
    SetConnectionFlag(kFlagCursor, false);
  } catch (...) {
    held_result_ = nullptr;
    UnPrepare();
    SetConnectionFlag(kFlagCursor, false);
    throw;
  }
}

std::unique_ptr<dbe::TDataCursor> TLEDRAQuery::CreateCursor() {
  dbe::TDataCursor* result = nullptr;
  if (exec_opening_) {
    result = held_result_;
  } else {
    if (sql_.Count() == 0) classlib::DatabaseError("No SQL statement available");
    result = ExecuteSQL();
    // No result: the open fails and the statement goes with the database.
    if (result == nullptr) UnPrepare();
  }
  // The statement owns its result cursor: DestroyCursor hands it back without deleting it.
  return std::unique_ptr<dbe::TDataCursor>(result);
}

// Only lets go of the pointer; deleting the cursor here would free it a second time when the
// statement is destroyed.
void TLEDRAQuery::DestroyCursor() { (void)cursor_.release(); }

void TLEDRAQuery::CloseCursor() {
  // The statement goes before the database can: it works in the database's folder.
  TLEDRADataSet::CloseCursor();
  UnPrepare();
  // Cleared last, since this may be the flag that still holds the database.
  SetConnectionFlag(kFlagCursor, false);
}

}  // namespace dbc
