// Table maintenance of a remote cursor: creating, altering, repairing and upgrading a table,
// adding and deleting indexes. Each is one request; the server repeats the checks and does the
// work on its files, answering the progress, log and data-lost callbacks the cursor has set.
//
// Payload of a table definition (create and alter), each item length-prefixed:
//   locale (4), user major (2), user minor (2), encrypted (1), password, description,
//   index page size (4), BLOB block size (4), last auto-increment value (4),
//   the text-index block (TDataCursor::WriteTextIndexParams; a count of -1: none given),
//   [create: replace existing (1) | alter: no backup (1), progress set (1), data lost set (1)],
//   field count (2), each field (768), secondary index count (1), the primary and each
//   secondary index (768 each), the text index (768).
// An index change's reply carries the table's state as an open's reply does, then the active
// index (1) and the position block, so that the client's definitions follow the server's.
#include <array>
#include <optional>
#include <string>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/format/field_descriptor.h"

namespace dbe {
namespace {

// The report-data-loss flag of an index build goes to servers from 4.25 on.
constexpr std::int64_t kIndexDataLostFlagFrom = 42500;

void WriteDefinitionHeader(TRemoteCall& call, const TTableDefinition& definition,
                           const std::optional<TTextIndexParams>& params) {
  call.Write(definition.LocaleId)
      .Write(definition.UserMajorVersion)
      .Write(definition.UserMinorVersion)
      .Write(definition.Encrypted)
      .WriteString(definition.Password)
      .WriteString(definition.Description)
      .Write(definition.IndexPageSize)
      .Write(definition.BlobBlockSize)
      .Write(definition.LastAutoInc);
  TDataCursor::WriteTextIndexParams(call, params);
}

void WriteIndex(TRemoteCall& call, const TIndexDescriptor& index) {
  std::array<std::uint8_t, kIndexDescriptorBytes> bytes{};
  EncodeIndexDescriptor(index, bytes);
  call.WriteData(bytes);
}

void WriteStructure(TRemoteCall& call, const TTableDefinition& definition) {
  call.Write(static_cast<std::uint16_t>(definition.Fields.size()));
  for (const TFieldDescriptor& field : definition.Fields) {
    call.WriteData(EncodeFieldDescriptor(field));
  }
  call.Write(static_cast<std::uint8_t>(definition.SecondaryIndexes.size()));
  WriteIndex(call, definition.PrimaryIndex);
  for (const TIndexDescriptor& index : definition.SecondaryIndexes) WriteIndex(call, index);
  WriteIndex(call, definition.TextIndex);
}

}  // namespace

void TDataCursor::RemoteCreateTable(const TTableDefinition& definition, bool replace_existing,
                                    const std::optional<TTextIndexParams>& text_params) {
  RemoteRequest(REQUEST_CREATETABLE, false, [&](TRemoteCall& call) {
    call.WriteString(table_name_).Write(TemporaryTable);
    WriteDefinitionHeader(call, definition, text_params);
    call.Write(replace_existing);
    WriteStructure(call, definition);
  }, {});
}

void TDataCursor::RemoteAlterTable(const TTableDefinition& definition,
                                   const std::optional<TTextIndexParams>& text_params,
                                   bool no_backup) {
  RemoteRequest(REQUEST_ALTERTABLE, false, [&](TRemoteCall& call) {
    call.WriteString(table_name_);
    WriteDefinitionHeader(call, definition, text_params);
    call.Write(no_backup)
        .Write(static_cast<bool>(callbacks_.Progress))
        .Write(static_cast<bool>(callbacks_.DataLost));
    WriteStructure(call, definition);
  }, {});
}

bool TDataCursor::RemoteRepairTable(bool verify_only, bool adopt_revision_tags,
                                    bool progress_assigned, bool log_assigned,
                                    bool force_index_rebuild) {
  bool sound = false;
  RemoteRequest(
      REQUEST_REPAIRTABLE, false,
      [&](TRemoteCall& call) {
        call.WriteString(table_name_)
            .Write(verify_only)
            .Write(adopt_revision_tags)
            .Write(progress_assigned)
            .Write(log_assigned)
            .Write(force_index_rebuild);
      },
      [&](TReplyReader& reply) { sound = reply.ReadValue<bool>(); });
  return sound;
}

void TDataCursor::RemoteUpgradeTable() {
  RemoteRequest(REQUEST_UPGRADETABLE, false, [&](TRemoteCall& call) {
    call.WriteString(table_name_)
        .Write(static_cast<bool>(callbacks_.StepProgress))
        .Write(static_cast<bool>(callbacks_.Log));
  }, {});
}

void TDataCursor::RemoteAddIndex(TRequestCode code, const TIndexDescriptor& definition,
                                 bool drop_duplicates) {
  RemoteRequest(
      code, false,
      [&](TRemoteCall& call) {
        WriteIndex(call, definition);
        call.Write(drop_duplicates).Write(static_cast<bool>(callbacks_.Progress));
        if (GetServerVersion() >= kIndexDataLostFlagFrom) {
          call.Write(static_cast<bool>(callbacks_.DataLost));
        }
      },
      [&](TReplyReader& reply) { ReadReplyTableState(reply); });
}

void TDataCursor::RemoteDeleteIndex(const std::string* name) {
  RemoteRequest(
      name != nullptr ? REQUEST_DELETEINDEX : REQUEST_DELETEALLINDEXES, false,
      [&](TRemoteCall& call) {
        if (name != nullptr) call.WriteString(*name);
      },
      [&](TReplyReader& reply) { ReadReplyTableState(reply); });
}

void TDataCursor::ReadReplyTableState(TReplyReader& reply) {
  table_->ReadRemoteInfo(reply);
  SelectIndex(reply.ReadValue<std::uint8_t>());
  ReadReplyPosition(reply);
}

}  // namespace dbe
