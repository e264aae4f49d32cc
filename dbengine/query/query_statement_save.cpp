// Saving a statement's SELECT result as a table: locally a copy of the result's cursor (the
// table's own for a live result); remotely the server copies its result.
// Remote request: the statement handle, the destination, the table name, copy indexes (1).
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"

namespace dbe {

void TQueryStatement::SaveResult(const std::string& destination, const std::string& table_name,
                                 bool copy_indexes) {
  if (!Prepared() || StatementType != kStatementSelect) {
    RaiseExecutionError("No SELECT result to save");
  }
  if (IsRemote()) {
    TRemoteCall call(Session(), REQUEST_SAVERESULT);
    call.Write(RemoteHandle).WriteString(destination).WriteString(table_name).Write(copy_indexes);
    call.Execute([this](TDataSession& session, std::uint16_t kind) {
      return HandleServerCallback(session, kind);
    });
    return;
  }
  // The flag is the server's to use: locally only the RecordID index is made.
  query_->SaveResultToTable(destination, table_name, false);
}

}  // namespace dbe
