/*
 * Keeps a client's SQL statements by handle and serves creating, preparing, executing, saving and
 * freeing them. Prepare compiles the text and registers a SELECT's result cursor with the shared
 * TServerCursors under a new handle; Execute reads the parameters, runs the statement with the
 * wanted reports attached and points that same handle at the resulting cursor. The registered
 * cursors are only borrowed from the statements, so a handle is given up before its statement is
 * prepared again, freed or cleared.
 */
#include "server_statements.h"

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/remote_cursor_state.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/query/source_table.h"
#include "dbengine/sql/expression_tree_buffer.h"
#include "dbengine/core/format/field_descriptor.h"
#include "server_cursors.h"
#include "server_reports.h"

namespace dbe {

TServerStatements::TServerStatements(TServerCursors& cursors) : cursors_(cursors) {}
// Clear calls into cursors_, so the TServerCursors object must still be alive here.
TServerStatements::~TServerStatements() { Clear(); }

void TServerStatements::Clear() {
  // The borrowed handles go before the statements, otherwise the cursor table would go on naming
  // cursors whose statement is gone. An entry with no result passes 0.
  for (auto& [handle, entry] : statements_) cursors_.ForgetBorrowed(entry.ResultHandle);
  statements_.clear();
}

// Reads the statement's handle from the request, so it must be called exactly once and before the
// other values are read. An unknown handle counts as a damaged request.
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
      // The directory is looked up before a handle is taken, so a failed lookup leaves no entry
      // behind.
      TDataDirectory& owner = directory(request.ReadValue<std::uint32_t>());
      const std::uint32_t handle = next_handle_++;
      statements_[handle].Statement = std::make_unique<TQueryStatement>(owner);
      reply.WriteValue(handle);
      return true;
    }
    case REQUEST_PREPARESTMT:
      // Entry takes the handle off the request before the body of Prepare runs, which therefore
      // starts at the text length.
      Prepare(Entry(request), request, reply, directory_handle);
      return true;
    case REQUEST_EXECUTESTMT:
      Execute(Entry(request), request, reply);
      return true;
    case REQUEST_SAVERESULT: {
      TQueryStatement& statement = *Entry(request).Statement;
      const std::string destination = request.ReadString();
      const std::string table_name = request.ReadString();
      const bool copy_indexes = request.ReadValue<bool>();
      // A client names a database of this server, never one of its folders.
      const TDataDirectory& own = statement.Directory();
      if (!destination.empty() && destination != own.Name()) {
        // Only an empty destination or the statement's own database name gets past this; another
        // name raises the error.
        statement.Session().DataEngine().RaiseError(LEDRA_REMOTEUNKNOWN,
                                                    {.DatabaseName = destination});
      }
      // The client's flag reaches the copy here; a statement's own save makes only the
      // RecordID index.
      const std::string folder = destination.empty() ? "" : own.Path();
      if (statement.Prepared() && statement.StatementType == kStatementSelect) {
        statement.Query().SaveResultToTable(folder, table_name, copy_indexes);
      } else {
        statement.SaveResult(folder, table_name, copy_indexes);  // raises: nothing to save
      }
      return true;
    }
    case REQUEST_FREESTMT: {
      const auto found = statements_.find(request.ReadValue<std::uint32_t>());
      // Freeing an unknown handle succeeds and does nothing, unlike the other requests, so a
      // repeated free is no error.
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
  // The length is sent separately and must equal the text's size in bytes: the text SELECT 1 has
  // to come with 8.
  if (length != static_cast<std::int32_t>(text.size())) request.Damaged();
  statement.RequestLive = request.ReadValue<bool>();
  statement.MaxRowCount = request.ReadValue<std::int32_t>();
  const auto line = request.ReadValue<std::int32_t>();
  const auto column = request.ReadValue<std::int32_t>();
  // Given up before the statement is prepared anew, which may replace the cursor behind the
  // handle. The reset to 0 matters if Prepare throws: the entry then names no result instead of a
  // handle already forgotten.
  cursors_.ForgetBorrowed(entry.ResultHandle);
  entry.ResultHandle = 0;
  statement.Prepare(text, line, column);
  reply.WriteValue(statement.StatementType);
  reply.WriteValue(statement.LiveResult);
  reply.WriteValue(statement.LiveResult);  // the result is the table's own cursor
  reply.WriteValue(statement.SelectAll);
  reply.WriteValue(static_cast<std::int32_t>(statement.ParamCount()));
  // For anything but a SELECT the reply ends with the table name, and the entry keeps no result
  // handle.
  if (statement.StatementType != kStatementSelect) {
    reply.WriteString(statement.TableName);
    return;
  }
  TDataQuery& query = statement.Query();
  TDataCursor& result =
      statement.LiveResult ? *query.SourceTables.front()->Cursor : *query.ResultCursor;
  // A live result belongs to a real table, so the client is also told its database and the handle
  // of that directory, ahead of the cursor's own handle.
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
  // Sent only when a live result shows a selection of columns.
  if (statement.LiveResult && !statement.SelectAll) WriteFieldDefinitions(reply, result);
}

void TServerStatements::WriteFieldDefinitions(TRequestBuffer& reply, const TDataCursor& cursor) {
  const TFieldList& fields = cursor.Fields();
  reply.WriteValue(static_cast<std::uint16_t>(fields.Count()));
  // Field positions count from 1, so the loop runs up to and including Count().
  for (std::int32_t position = 1; position <= fields.Count(); ++position) {
    const TFieldDescriptor& field = *fields.ByPosition(position);
    reply.WriteData(EncodeFieldDescriptor(field));
    if (!field.Computed) continue;
    // The tree is the query's; the buffer writer only reads it.
    auto* tree = const_cast<TExpToken*>(static_cast<const TExpToken*>(field.Expression));
    std::vector<std::uint8_t> bytes;
    // WriteExpressionTree returns the length it used, and the vector is cut to it before being
    // sent.
    bytes.resize(static_cast<std::size_t>(WriteExpressionTree(tree, bytes)));
    reply.WriteData(bytes);
  }
}

void TServerStatements::Execute(TEntry& entry, TReplyReader& request, TRequestBuffer& reply) {
  TQueryStatement& statement = *entry.Statement;
  const auto count = request.ReadValue<std::int32_t>();
  // Fewer values than the statement has parameters are accepted, more are not: with two
  // parameters, 0 to 2 pass and 3 is refused. The sign is tested first because the cast would hide
  // it.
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
  TWantedReports wanted;
  // One flag from the client switches both kinds of progress.
  wanted.Progress = wanted.StepProgress = request.ReadValue<bool>();
  wanted.DataLost = request.ReadValue<bool>();
  wanted.Log = request.ReadValue<bool>();
  InstallStatementReports(cursors_, statement, wanted);
  TDataCursor* result = nullptr;
  // The reports are removed on both ways out, before the exception goes on or the reply is
  // written, so no handler stays on the statement after this request.
  try {
    statement.Execute(result, parameters);
  } catch (...) {
    InstallStatementReports(cursors_, statement, {});
    throw;
  }
  InstallStatementReports(cursors_, statement, {});
  reply.WriteValue(statement.ExecutionTime);
  reply.WriteValue(statement.RowsAffected);
  // Present only when the request asked for a plan, so the reply's layout depends on that flag.
  if (statement.GeneratePlan) reply.WriteString(statement.Plan());
  if (statement.StatementType == kStatementStartTransaction) {
    const TDataDirectory& directory = statement.Directory();
    const bool limited = directory.InTransaction && directory.LimitedTransaction;
    // The count is written for each start of a transaction, and is 0 when the transaction is not
    // limited to certain tables; names follow only for a limited one.
    reply.WriteValue(static_cast<std::int32_t>(limited ? directory.TransactionTables.size() : 0));
    if (limited) {
      for (const TDataTable* table : directory.TransactionTables) reply.WriteString(table->Name());
    }
  }
  if (statement.StatementType != kStatementSelect || result == nullptr) return;
  // The client keeps the handle it got from Prepare. Only the cursor behind it is replaced, since
  // the executed result need not be the cursor known at that time.
  cursors_.SetBorrowed(entry.ResultHandle, *result);
  WritePositionBlock(reply, result->GetRemotePosition());
  reply.WriteData(result->CurrentRecord());
}

}  // namespace dbe
