/*
 * Decodes a server's replies to prepare and execute into plain structs, reading item after item in
 * the order sent. What is present depends on the server version, the statement kind and flags read
 * earlier in the reply, so a wrong test here shifts the reads that follow it. An item that is not
 * sent keeps its struct default. Counts and sizes are checked before use, and a bad one ends in
 * reply.Damaged().
 */
#include "dbengine/query/remote_statement_reply.h"

#include <memory>

#include "dbengine/sql/expression_tree_buffer.h"

namespace dbe {

TRemotePrepareReply ReadRemotePrepareReply(TReplyReader& reply, std::int64_t server_version,
                                           std::uint8_t select_type,
                                           const std::string& canned_database) {
  TRemotePrepareReply read;
  read.StatementType = reply.ReadValue<std::uint8_t>();
  read.LiveResult = reply.ReadValue<bool>();
  read.ResultOwnedByTable = reply.ReadValue<bool>();
  read.SelectAll = reply.ReadValue<bool>();
  // Strictly greater, unlike the other version tests: a server at exactly 40300 is taken as
  // sending no count, and ParamCount stays 0.
  if (server_version > kRemoteParamCountAfter) {
    const auto count = reply.ReadValue<std::int32_t>();
    if (count < 0) reply.Damaged();
    read.ParamCount = static_cast<std::uint32_t>(count);
  }
  if (read.StatementType != select_type) {
    if (server_version >= kRemoteTableNameFrom) read.TableName = reply.ReadString();
    return read;
  }
  // Stands only for a result that is not live; a live one replaces it with the name read from the
  // reply.
  read.DatabaseName = canned_database;
  if (read.LiveResult) {
    read.DatabaseName = reply.ReadString();
    if (server_version >= kRemoteLiveHandleFrom) {
      read.DirectoryHandle = reply.ReadValue<std::uint32_t>();
    }
  }
  read.CursorHandle = reply.ReadValue<std::uint32_t>();
  read.CursorTable = reply.ReadString();
  read.Exclusive = reply.ReadValue<bool>();
  read.Temporary = reply.ReadValue<bool>();
  // This flag and the next are read only to move past them to the field definitions.
  reply.ReadValue<bool>();  // a statement's result
  reply.ReadValue<bool>();  // a statement's source
  if (read.LiveResult && !read.SelectAll) read.Fields = ReadRemoteFieldDefs(reply);
  return read;
}

std::vector<TFieldDescriptor> ReadRemoteFieldDefs(TReplyReader& reply) {
  const auto count = reply.ReadValue<std::uint16_t>();
  // Each definition takes its 4-byte length and 768 bytes: a count the reply cannot hold is
  // damage, found before anything is kept.
  if (count > reply.BytesLeft() / (4 + kFieldDescriptorSize)) reply.Damaged();
  std::vector<TFieldDescriptor> fields;
  fields.reserve(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::vector<std::uint8_t> bytes = reply.ReadBytes();
    if (bytes.size() != static_cast<std::size_t>(kFieldDescriptorSize)) reply.Damaged();
    TFieldDescriptor field = DecodeFieldDescriptor(bytes);
    ClearRunTimeFields(field);
    if (field.Computed) {
      const std::vector<std::uint8_t> tree_bytes = reply.ReadBytes();
      std::unique_ptr<TExpToken> tree;
      try {
        // The tree must use up its bytes exactly: leftover bytes or an empty tree count as damage.
        // It is freed at the end of the pass.
        const std::int32_t used = ReadExpressionTree(tree_bytes, tree);
        if (used != static_cast<std::int32_t>(tree_bytes.size()) || tree == nullptr) {
          reply.Damaged();
        }
      } catch (const EExpressionBufferCorrupt&) {
        reply.Damaged();
      }
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

TRemoteExecuteReply ReadRemoteExecuteReply(TReplyReader& reply, std::int64_t server_version,
                                           bool plan_asked, bool start_transaction) {
  TRemoteExecuteReply read;
  read.ExecutionTime = reply.ReadValue<double>();
  read.RowsAffected = reply.ReadValue<std::int32_t>();
  if (server_version >= kRemotePlanFrom && plan_asked) {
    const std::string plan = reply.ReadString();
    // Splits at CR LF: "A\r\nB" gives two lines, and "A\r\n" gives "A" and an empty line, because
    // start may equal the size. An empty plan gives none.
    for (std::size_t start = 0; !plan.empty() && start <= plan.size();) {
      const std::size_t end = plan.find("\r\n", start);
      if (end == std::string::npos) {
        read.PlanLines.push_back(plan.substr(start));
        break;
      }
      read.PlanLines.push_back(plan.substr(start, end - start));
      start = end + 2;
    }
  }
  if (start_transaction && server_version >= kRemoteTransactionTablesFrom) {
    const auto count = reply.ReadValue<std::int32_t>();
    // Each name takes at least its 4-byte length: a count the reply cannot hold is damage.
    if (count < 0 || count > reply.BytesLeft() / 4) reply.Damaged();
    for (std::int32_t i = 0; i < count; ++i) read.TransactionTables.push_back(reply.ReadString());
  }
  return read;
}

}  // namespace dbe
