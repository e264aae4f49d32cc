#include "server_statements.h"

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/remote_cursor_state.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/query/source_table.h"
#include "dbengine/sql/expression_tree_buffer.h"
#include "server_cursors.h"

namespace dbe {

TServerStatements::TServerStatements(TServerCursors& cursors) : cursors_(cursors) {}
TServerStatements::~TServerStatements() { Clear(); }

void TServerStatements::Clear() {
  for (auto& [handle, entry] : statements_) cursors_.ForgetBorrowed(entry.ResultHandle);
  statements_.clear();
}

TServerStatements::TEntry& TServerStatements::Entry(TReplyReader& request) {
  const auto found = statements_.find(request.ReadValue<std::uint32_t>());
  if (found == statements_.end()) request.Damaged();
  return found->second;
}

bool TServerStatements::Serve(
    TRequestCode code, TReplyReader& request, TRequestBuffer& reply,
    const std::function<TDataDirectory&(std::uint32_t)>& directory,
    const std::function<std::uint32_t(const TDataDirectory&)>& directory_handle) {
  switch (code) {
    case REQUEST_CREATESTMT: {
      TDataDirectory& owner = directory(request.ReadValue<std::uint32_t>());
      const std::uint32_t handle = next_handle_++;
      statements_[handle].Statement = std::make_unique<TQueryStatement>(owner);
      reply.WriteValue(handle);
      return true;
    }
    case REQUEST_PREPARESTMT:
      Prepare(Entry(request), request, reply, directory_handle);
      return true;
    case REQUEST_EXECUTESTMT:
      Execute(Entry(request), request, reply);
      return true;
    case REQUEST_FREESTMT: {
      const auto found = statements_.find(request.ReadValue<std::uint32_t>());
      if (found == statements_.end()) return true;
      cursors_.ForgetBorrowed(found->second.ResultHandle);
      statements_.erase(found);
      return true;
    }
    default:
      return false;
  }
}

void TServerStatements::Prepare(
    TEntry& entry, TReplyReader& request, TRequestBuffer& reply,
    const std::function<std::uint32_t(const TDataDirectory&)>& directory_handle) {
  TQueryStatement& statement = *entry.Statement;
  const auto length = request.ReadValue<std::int32_t>();
  const std::string text = request.ReadString();
  if (length != static_cast<std::int32_t>(text.size())) request.Damaged();
  statement.RequestLive = request.ReadValue<bool>();
  statement.MaxRowCount = request.ReadValue<std::int32_t>();
  const auto line = request.ReadValue<std::int32_t>();
  const auto column = request.ReadValue<std::int32_t>();
  cursors_.ForgetBorrowed(entry.ResultHandle);
  entry.ResultHandle = 0;
  statement.Prepare(text, line, column);
  // This server describes a live result only by its table's own fields.
  if (statement.StatementType == kStatementSelect && statement.LiveResult &&
      !statement.SelectAll) {
    statement.RequestLive = false;
    statement.Prepare(text, line, column);
  }
  reply.WriteValue(statement.StatementType);
  reply.WriteValue(statement.LiveResult);
  reply.WriteValue(statement.LiveResult);  // the result is the table's own cursor
  reply.WriteValue(statement.SelectAll);
  reply.WriteValue(static_cast<std::int32_t>(statement.ParamCount()));
  if (statement.StatementType != kStatementSelect) {
    reply.WriteString(statement.TableName);
    return;
  }
  TDataQuery& query = statement.Query();
  TDataCursor& result =
      statement.LiveResult ? *query.SourceTables.front()->Cursor : *query.ResultCursor;
  if (statement.LiveResult) {
    reply.WriteString(result.Directory()->Name());
    reply.WriteValue(directory_handle(*result.Directory()));
  }
  entry.ResultHandle = cursors_.AddBorrowed(result);
  reply.WriteValue(entry.ResultHandle);
  reply.WriteString(result.TableName());
  reply.WriteValue(result.Exclusive);
  reply.WriteValue(result.TemporaryTable);
  reply.WriteValue(true);
  reply.WriteValue(false);
}

void TServerStatements::Execute(TEntry& entry, TReplyReader& request, TRequestBuffer& reply) {
  TQueryStatement& statement = *entry.Statement;
  const auto count = request.ReadValue<std::int32_t>();
  if (count < 0 || static_cast<std::size_t>(count) > statement.ParamCount()) request.Damaged();
  std::vector<std::unique_ptr<TExpToken>> parameters;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::vector<std::uint8_t> bytes = request.ReadBytes();
    std::unique_ptr<TExpToken> value;
    ReadExpressionTree(bytes, value);
    // A parameter is one value node, nothing to evaluate.
    if (value == nullptr || value->Left != nullptr || value->Right != nullptr ||
        !value->Arguments.empty()) {
      request.Damaged();
    }
    parameters.push_back(std::move(value));
  }
  statement.GeneratePlan = request.ReadValue<bool>();
  for (int i = 0; i < 3; ++i) request.ReadValue<bool>();  // progress, data lost, log: unused
  TDataCursor* result = nullptr;
  statement.Execute(result, parameters);
  reply.WriteValue(statement.ExecutionTime);
  reply.WriteValue(statement.RowsAffected);
  if (statement.GeneratePlan) reply.WriteString(statement.Plan());
  if (statement.StatementType == kStatementStartTransaction) {
    const TDataDirectory& directory = statement.Directory();
    const bool limited = directory.InTransaction && directory.LimitedTransaction;
    reply.WriteValue(static_cast<std::int32_t>(limited ? directory.TransactionTables.size() : 0));
    if (limited) {
      for (const TDataTable* table : directory.TransactionTables) reply.WriteString(table->Name());
    }
  }
  if (statement.StatementType != kStatementSelect || result == nullptr) return;
  cursors_.SetBorrowed(entry.ResultHandle, *result);
  WritePositionBlock(reply, result->GetRemotePosition());
  reply.WriteData(result->CurrentRecord());
}

}  // namespace dbe
