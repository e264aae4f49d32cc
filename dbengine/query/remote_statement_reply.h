// The replies of a remote statement's prepare and execute requests, read apart from the
// statement so that every length and count in them is checked in one place (and fuzzed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/remote/reply_reader.h"

namespace dbe {

// Server versions from which items were added to the statement requests and replies.
inline constexpr std::int64_t kRemoteTableNameFrom = 40100;
inline constexpr std::int64_t kRemoteParamCountAfter = 40300;
inline constexpr std::int64_t kRemotePositionFrom = 40900;
inline constexpr std::int64_t kRemotePlanFrom = 41100;
inline constexpr std::int64_t kRemoteLiveHandleFrom = 42400;
inline constexpr std::int64_t kRemoteTransactionTablesFrom = 40600;

struct TRemotePrepareReply {
  std::uint8_t StatementType = 0;
  bool LiveResult = false;
  bool ResultOwnedByTable = false;
  bool SelectAll = false;
  std::uint32_t ParamCount = 0;
  std::string TableName;  // a statement other than SELECT
  // A SELECT's result cursor on the server: where it lives and how it was opened.
  std::string DatabaseName;
  std::uint32_t DirectoryHandle = 0;  // a live result's directory; 0 when not sent
  std::uint32_t CursorHandle = 0;
  std::string CursorTable;
  bool Exclusive = false;
  bool Temporary = false;
  // A live result's own columns (a live result of the whole row has none). A computed column's
  // values come computed in the server's records, so its expression is checked and not kept.
  std::vector<TFieldDescriptor> Fields;
};

struct TRemoteExecuteReply {
  double ExecutionTime = 0;
  std::int32_t RowsAffected = 0;
  std::vector<std::string> PlanLines;
  // A START TRANSACTION's tables (none read: every table).
  std::vector<std::string> TransactionTables;
};

// select_type: the statement kind of a SELECT; canned_database: the database name of a result
// that is not live. Raises 15002 for a value past the frame, a negative count, a definition of
// another size or a damaged expression.
TRemotePrepareReply ReadRemotePrepareReply(TReplyReader& reply, std::int64_t server_version,
                                           std::uint8_t select_type,
                                           const std::string& canned_database);
// A field-definitions block: the count (2), then each 768-byte definition, a computed one
// followed by its expression tree.
std::vector<TFieldDescriptor> ReadRemoteFieldDefs(TReplyReader& reply);
// start_transaction: the statement is a START TRANSACTION, whose reply names its tables.
TRemoteExecuteReply ReadRemoteExecuteReply(TReplyReader& reply, std::int64_t server_version,
                                           bool plan_asked, bool start_transaction);

}  // namespace dbe
