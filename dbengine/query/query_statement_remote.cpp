// The remote form of a statement: creating, preparing, executing and freeing it are requests to
// the database server, which runs the statement on its own engine. A SELECT's result is a remote
// cursor on the server's result, opened when the statement is prepared and brought to the new
// result's position after each execution. Parameters travel as constant nodes in the expression
// tree's wire form.
#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/query/remote_statement_reply.h"
#include "dbengine/sql/expression_tree_buffer.h"

namespace dbe {
namespace {

// Database name of a canned result on the server.
constexpr char kRemoteQueryDatabase[] = "Remote_Query";

// Server callback kinds of a running statement.
constexpr std::uint16_t kPercentProgress = 2;
// The server waits for an answer to this kind and to kDataLost; the other kinds only report.
constexpr std::uint16_t kQueryProgress = 3;
constexpr std::uint16_t kStepProgress = 4;
constexpr std::uint16_t kLogLine = 5;
constexpr std::uint16_t kDataLost = 6;

}  // namespace

bool TQueryStatement::IsRemote() const { return Session().IsRemote(); }

std::int64_t TQueryStatement::GetRemoteEngineVersion() const { return Session().ServerVersion; }

// Names the database by the directory's handle on the server and keeps the statement handle that
// comes back; the prepare, execute and free requests send it first.
void TQueryStatement::CreateRemote() {
  TRemoteCall call(Session(), REQUEST_CREATESTMT);
  call.Write(directory_->RemoteHandle);
  RemoteHandle = call.Execute().ReadValue<std::uint32_t>();
}

// Called from the destructor, so errors stop here. The local cursor and directory are released
// even when the request failed.
void TQueryStatement::FreeRemote() noexcept {
  try {
    TRemoteCall call(Session(), REQUEST_FREESTMT);
    call.Write(RemoteHandle);
    call.Execute();
  } catch (const std::exception&) {
    // The server frees a lost connection's statements itself.
  }
  CloseRemoteResult();
}

// The cursor goes before the directory it was built on. The pointer is cleared outside the try, so
// a failed close is not attempted twice, and a call with nothing open does nothing.
void TQueryStatement::CloseRemoteResult() noexcept {
  try {
    remote_cursor_.reset();
    if (remote_directory_ != nullptr) Session().CloseDirectory(remote_directory_, false);
  } catch (const std::exception&) {
    // Closing a result never fails its statement.
  }
  remote_directory_ = nullptr;
}

// Sends the text and turns the reply into the statement's properties and, for a SELECT, an open
// result cursor. remote_prepared_ stays false until the reply has been read in full, so
// ExecuteRemote refuses to run after a failed request.
void TQueryStatement::PrepareRemote(std::string_view text, std::int32_t line,
                                    std::int32_t column) {
  remote_prepared_ = false;
  TableName.clear();
  StatementType = kStatementNone;
  const std::int64_t version = GetRemoteEngineVersion();
  TRemotePrepareReply prepared;
  {
    // The block ends the call's life before the directory and cursor below use the session again.
    // What they need has been copied to prepared by then.
    TRemoteCall call(Session(), REQUEST_PREPARESTMT);
    call.Write(RemoteHandle)
        .Write(static_cast<std::int32_t>(text.size()))
        .WriteString(text)
        .Write(RequestLive)
        .Write(MaxRowCount);
    // The source position is sent only from kRemotePositionFrom on; an older server gets the
    // shorter request. The same version goes to the reader of the reply.
    if (version >= kRemotePositionFrom) call.Write(line).Write(column);
    TReplyReader& reply = call.Execute(
        [this](TDataSession& session, std::uint16_t kind) { return HandleServerCallback(session, kind); });
    prepared = ReadRemotePrepareReply(reply, version, kStatementSelect, kRemoteQueryDatabase);
  }
  StatementType = prepared.StatementType;
  LiveResult = prepared.LiveResult;
  ResultOwnedByTable = prepared.ResultOwnedByTable;
  SelectAll = prepared.SelectAll;
  remote_param_count_ = prepared.ParamCount;
  TableName = prepared.TableName;
  remote_prepared_ = true;
  if (StatementType != kStatementSelect) return;
  // The previous result is let go only now, after the new statement has been accepted by the
  // server.
  CloseRemoteResult();
  remote_directory_ = Session().OpenDirectory(prepared.DatabaseName, "", 0, false, true);
  // A handle the directory already has is kept. The one from the reply only fills a gap, and zero
  // in the reply means there is none to take.
  if (remote_directory_->RemoteHandle == 0 && prepared.DirectoryHandle != 0) {
    remote_directory_->RemoteHandle = prepared.DirectoryHandle;
  }
  remote_cursor_ = std::make_unique<TDataCursor>(*remote_directory_);
  remote_cursor_->OpenRemoteResult(prepared.CursorHandle, prepared.CursorTable,
                                   prepared.Exclusive, prepared.Temporary);
  // A live result with its own column list shows those columns over the table's records.
  if (LiveResult && !SelectAll) remote_cursor_->SetFieldDefs(std::move(prepared.Fields));
}

// The order of writes is the request's format: handle, value count, values, plan flag, callback
// flags. The reply is read just as strictly. A statement other than a SELECT leaves result as it
// came in.
bool TQueryStatement::ExecuteRemote(TDataCursor*& result,
                                    const std::vector<std::unique_ptr<TExpToken>>& parameters) {
  if (!remote_prepared_) RaiseExecutionError("No SQL statement has been prepared");
  PlanLines.clear();
  RowsAffected = 0;
  ExecutionTime = 0;
  // Reset for each run, because a callback during the request may set it and the return value
  // depends on it.
  remote_cancelled_ = false;
  const std::int64_t version = GetRemoteEngineVersion();
  // Surplus values are not sent: with four values and two markers the count is 2, and two trees
  // follow.
  const std::size_t count = std::min(parameters.size(), remote_param_count_);
  if (StatementType == kStatementSelect && remote_cursor_ != nullptr) {
    // The result's rows are about to change: buffers and filters of the old ones go.
    remote_cursor_->FreeAllBlobs(true, true);
    if (remote_cursor_->FilterHooks() != nullptr) {
      TCursorFilters::Of(*remote_cursor_).DropFilter(nullptr);
    }
  }
  TRemoteCall call(Session(), REQUEST_EXECUTESTMT);
  call.Write(RemoteHandle).Write(static_cast<std::int32_t>(count));
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i) {
    bytes.clear();
    // WriteExpressionTree returns the length of the tree, and the buffer is cut to it so that
    // WriteData sends nothing beyond. Clearing first keeps the previous value's bytes out.
    bytes.resize(static_cast<std::size_t>(WriteExpressionTree(parameters[i].get(), bytes)));
    call.WriteData(bytes);
  }
  if (version >= kRemotePlanFrom) call.Write(GeneratePlan);
  // Tells the server which handlers are set here. Query progress and step progress share one flag,
  // so either of them turns it on.
  call.Write(static_cast<bool>(QueryProgress || StepProgress))
      .Write(static_cast<bool>(DataLost))
      .Write(static_cast<bool>(Log));
  // The server's callbacks arrive while this call waits, so the user's handlers run inside it,
  // before any of the results below are set.
  TReplyReader& reply = call.Execute(
      [this](TDataSession& session, std::uint16_t kind) { return HandleServerCallback(session, kind); });
  TRemoteExecuteReply executed = ReadRemoteExecuteReply(
      reply, version, GeneratePlan, StatementType == kStatementStartTransaction);
  ExecutionTime = executed.ExecutionTime;
  RowsAffected = executed.RowsAffected;
  PlanLines = std::move(executed.PlanLines);
  // The server ran the transaction statement: the directory only takes note of it.
  switch (StatementType) {
    case kStatementSelect:
      if (remote_cursor_ != nullptr) {
        // Continues reading the same reply where ReadRemoteExecuteReply stopped, so the two reads
        // cannot change places.
        remote_cursor_->RefreshRemoteResult(reply);
        result = remote_cursor_.get();
      }
      break;
    case kStatementStartTransaction:
      // The guards keep the local state in step: a start is noted only when no transaction is
      // open, a rollback or commit only when one is.
      if (!directory_->InTransaction) {
        directory_->StartTransaction(true, executed.TransactionTables);
      }
      break;
    case kStatementRollback:
      if (directory_->InTransaction) directory_->RollbackTransaction(true);
      break;
    case kStatementCommit:
      if (directory_->InTransaction) directory_->CommitTransaction(false, true, true);
      break;
    default:
      break;
  }
  // A cancelled SELECT still hands out its refreshed cursor; only the false return tells the
  // caller that it was stopped.
  return !remote_cancelled_;
}

// Handles one message from the server and returns false for a kind it does not know. The values
// are read even when no handler is set, since bytes left unread would be taken for the next
// message. Kinds that need an answer send it and return; the others leave the switch for the
// shared ReceiveReply.
bool TQueryStatement::HandleServerCallback(TDataSession& session, std::uint16_t kind) {
  TReplyReader& reply = session.Reply();
  switch (kind) {
    case kPercentProgress:
      DoQueryProgress(reply.ReadValue<std::int32_t>());
      break;
    case kQueryProgress: {
      const auto percent = reply.ReadValue<std::int32_t>();
      // The server's own value is the starting point and goes back unchanged when there is no
      // handler. If a handler sets abort at 40 percent, true is sent and ExecuteRemote later
      // returns false.
      bool abort = reply.ReadValue<bool>();
      if (QueryProgress) QueryProgress(percent, abort);
      if (abort) remote_cancelled_ = true;
      session.SendCallbackResponse([&](TDataSession& out) { out.WriteRequestValue(abort); });
      return true;
    }
    case kStepProgress: {
      const std::string text = reply.ReadString();
      const auto percent = reply.ReadValue<std::int32_t>();
      if (StepProgress) StepProgress(text, percent);
      break;
    }
    case kLogLine: {
      const std::string line = reply.ReadString();
      if (Log) Log(line);
      break;
    }
    case kDataLost: {
      const auto cause = reply.ReadValue<std::int32_t>();
      const std::string context = reply.ReadString();
      // Both answers start from the server's values, so without a DataLost handler they return as
      // they came. They are written in the order they were read.
      bool keep_going = reply.ReadValue<bool>();
      bool stop_asking = reply.ReadValue<bool>();
      if (DataLost) DataLost(cause, context, keep_going, stop_asking);
      session.SendCallbackResponse([&](TDataSession& out) {
        out.WriteRequestValue(keep_going);
        out.WriteRequestValue(stop_asking);
      });
      return true;
    }
    default:
      return false;
  }
  // Reached only by the kinds that just report: with no answer to send, the next message is
  // fetched directly.
  session.ReceiveReply();
  return true;
}

}  // namespace dbe
