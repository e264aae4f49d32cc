#include "dbengine/query/query_statement.h"

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/query/data_query.h"

namespace dbe {

TQueryStatement::TQueryStatement(TDataDirectory& directory) : directory_(&directory) {
  Parser.ErrorCode = LEDRA_SQLPARSE;
  Parser.DatabaseName = directory.GetPath();
  Verifier.ErrorCode = LEDRA_SQLPARSE;
  Verifier.DatabaseName = directory.GetPath();
  Verifier.Owner = this;
  SetSourceName("SQL statement");
}

TQueryStatement::~TQueryStatement() = default;

TDataSession& TQueryStatement::Session() const { return directory_->Session(); }

void TQueryStatement::SetSourceName(const std::string& name) {
  Parser.SourceName = name;
  Verifier.SourceName = name;
}

void TQueryStatement::Prepare(std::string_view text) {
  query_.reset();
  SetSourceName("SQL statement");
  auto query = std::make_unique<TDataQuery>(*this);
  query->RequestLive = true;
  Parser.Query = query.get();
  Parser.SetExpression(text, 1, 1);
  Parser.NextToken();
  query->Parse(nullptr);
  query->MaxRowCount = MaxRowCount;
  query->Prepare();
  query_ = std::move(query);
}

bool TQueryStatement::Execute(TDataCursor*& result) {
  result = nullptr;
  if (query_ == nullptr) RaiseExecutionError("No SQL statement has been prepared");
  PlanLines.clear();
  query_->MaxRowCount = MaxRowCount;
  return query_->Execute(result);
}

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
  TDataQuery* created = nested.get();
  parent->SubQueries.push_back(std::move(nested));
  return created;
}

std::string TQueryStatement::ParseNestedSelect(TExpressionParser& parser) {
  auto* nested = static_cast<TDataQuery*>(parser.Query);
  nested->Parse(nested->ParentQuery);
  return nested->StatementText;
}

}  // namespace dbe
