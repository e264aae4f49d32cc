/*
 * Takes one SQL text from parsing to repeated execution, and passes the work to the remote form
 * when the session is remote. Prepare builds a fresh query object, lets it parse and prepare
 * itself, and keeps it only if both succeed. During parsing the parser calls back here to record
 * parameter markers and to create nested queries, which their parent query owns. Execute writes
 * the given values into those markers, has the query check them again if their types differ, and
 * then runs it.
 */
#include "dbengine/query/query_statement.h"

#include <algorithm>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/source_table.h"

namespace dbe {

TQueryStatement::TQueryStatement(TDataDirectory& directory) : directory_(&directory) {
  Parser.ErrorCode = LEDRA_SQLPARSE;
  Parser.DatabaseName = directory.GetPath();
  Verifier.ErrorCode = LEDRA_SQLPARSE;
  Verifier.DatabaseName = directory.GetPath();
  Verifier.Owner = this;
  Verifier.AutoIncTableCallback = &TDataQuery::AddAutoIncTable;
  SetSourceName("SQL statement");
  // The server's statement is created at once, because the later requests identify it by its
  // handle.
  if (IsRemote()) CreateRemote();
}

TQueryStatement::~TQueryStatement() {
  if (IsRemote()) FreeRemote();
}

TDataSession& TQueryStatement::Session() const { return directory_->Session(); }

void TQueryStatement::SetSourceName(const std::string& name) {
  Parser.SourceName = name;
  Verifier.SourceName = name;
}

void TQueryStatement::Prepare(std::string_view text, std::int32_t line, std::int32_t column) {
  if (IsRemote()) return PrepareRemote(text, line, column);
  // Nothing of the previous statement survives, so after a failed Prepare Execute finds no query
  // and raises an error. Params must be emptied as well: its pointers lead into the trees just
  // freed.
  query_.reset();
  Params.clear();
  checked_types_.Clear();
  TableName.clear();
  StatementType = kStatementNone;
  SetSourceName("SQL statement");
  auto query = std::make_unique<TDataQuery>(*this);
  // Starts true so that parsing can withdraw it; for a SELECT it is then combined with the
  // caller's own wish.
  query->RequestLive = true;
  Parser.Query = query.get();
  Parser.SetExpression(text, line, column);
  Parser.NextToken();
  try {
    query->Parse(nullptr);
    StatementType = query->StatementType;
    // Only a SELECT's result can be editable or limited; the changes walk the live table.
    const bool select = StatementType == kStatementSelect;
    query->RequestLive = select ? RequestLive && query->RequestLive : true;
    query->MaxRowCount = select ? MaxRowCount : -1;
    query->Prepare();
  } catch (...) {
    // The markers belong to the trees that go with the query.
    Params.clear();
    throw;
  }
  LiveResult = query->LiveResult;
  SelectAll = query->SelectAll;
  TableName = query->StatementTableName();
  query_ = std::move(query);
}

bool TQueryStatement::Execute(TDataCursor*& result,
                              const std::vector<std::unique_ptr<TExpToken>>& parameters) {
  result = nullptr;
  if (IsRemote()) return ExecuteRemote(result, parameters);
  if (query_ == nullptr) RaiseExecutionError("No SQL statement has been prepared");
  PlanLines.clear();
  RowsAffected = 0;
  ExecutionTime = 0;
  if (StatementType == kStatementSelect) query_->MaxRowCount = MaxRowCount;
  // Surplus values are ignored: three values for two markers bind two. Clearing ValueConverted
  // keeps a conversion made for the previous value from counting for the new one.
  const std::size_t bound = std::min(parameters.size(), Params.size());
  for (std::size_t i = 0; i < bound; ++i) {
    Params[i]->AssignValue(*parameters[i]);
    Params[i]->ValueConverted = 0;
  }
  if (bound > 0 && !checked_types_.Matches(Params)) {
    // A failed or partial check leaves the trees typed for other values: nothing is kept then.
    checked_types_.Clear();
    // The types are noted before the check, since verification may change the markers. They are
    // remembered only if the markers still have them afterwards; otherwise the next execution that
    // binds values checks again.
    const TParameterTypes as_bound = TParameterTypes::Of(Params);
    query_->VerifyParameters();
    if (as_bound.Matches(Params)) checked_types_ = as_bound;
  }
  const bool finished = query_->Execute(result);
  RowsAffected = query_->RowsAffected;
  ExecutionTime = query_->ExecutionTime;
  return finished;
}

bool TQueryStatement::DoQueryProgress(std::int32_t percent) {
  bool abort = false;
  if (QueryProgress) QueryProgress(percent, abort);
  return abort;
}

void TQueryStatement::AddParameter(TExpToken& marker) { Params.push_back(&marker); }

std::string TQueryStatement::Plan() const {
  std::string text;
  for (std::size_t i = 0; i < PlanLines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += PlanLines[i];
  }
  return text;
}

void TQueryStatement::RaiseExecutionError(const std::string& message) const {
  Session().DataEngine().RaiseError(
      LEDRA_SQLEXEC, {.DatabaseName = directory_->GetPath(), .Message = message});
}

void TQueryStatement::RaiseAt(std::int32_t line, std::int32_t column,
                              const std::string& message) {
  Verifier.Error(line, column, message);
}

void* TQueryStatement::CreateNestedQuery(void* parent_query) {
  auto* parent = static_cast<TDataQuery*>(parent_query);
  auto nested = std::make_unique<TDataQuery>(*this);
  nested->Role = kRoleSubQuery;
  nested->RequestLive = true;
  nested->ParentQuery = parent;
  // The raw pointer stays good after the move, which hands over ownership but leaves the object in
  // place.
  TDataQuery* created = nested.get();
  parent->SubQueries.push_back(std::move(nested));
  return created;
}

// At this point the parser's Query is the nested query, so the enclosing one is reached through
// ParentQuery.
std::string TQueryStatement::ParseNestedSelect(TExpressionParser& parser) {
  auto* nested = static_cast<TDataQuery*>(parser.Query);
  nested->Parse(nested->ParentQuery);
  return nested->StatementText;
}

}  // namespace dbe
