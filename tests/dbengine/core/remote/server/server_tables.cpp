// The test server's table requests that change a table's structure or move its records in bulk:
// create, alter, repair, upgrade, index add and delete, delimited export and import, and the
// text-index parameters. Each runs on the client's server cursor with the reports the client
// asked for.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/remote_cursor_state.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/core/transfer/delimited_text_values.h"
#include "server_cursors.h"
#include "server_reports.h"

namespace dbe {
namespace {

// The order of these reads is the layout of the request, and each read takes the width named in
// it, so moving or resizing one shifts the values after it. Create and alter share this part, and
// a change here reaches both.
void ReadDefinitionHeader(TReplyReader& request, TTableDefinition& definition) {
  definition.LocaleId = request.ReadValue<std::uint32_t>();
  definition.UserMajorVersion = request.ReadValue<std::uint16_t>();
  definition.UserMinorVersion = request.ReadValue<std::uint16_t>();
  definition.Encrypted = request.ReadValue<bool>();
  definition.Password = request.ReadString();
  definition.Description = request.ReadString();
  definition.IndexPageSize = request.ReadValue<std::int32_t>();
  definition.BlobBlockSize = request.ReadValue<std::int32_t>();
  definition.LastAutoInc = request.ReadValue<std::int32_t>();
}

// The size is compared before decoding, so the decoder gets a block of exactly the descriptor's
// length; a shorter or longer one ends in Damaged.
TFieldDescriptor ReadField(TReplyReader& request) {
  const std::vector<std::uint8_t> bytes = request.ReadBytes();
  if (bytes.size() != static_cast<std::size_t>(kFieldDescriptorSize)) request.Damaged();
  return DecodeFieldDescriptor(bytes);
}

std::vector<TFieldDescriptor> ReadFields(TReplyReader& request) {
  const auto count = request.ReadValue<std::uint16_t>();
  std::vector<TFieldDescriptor> fields;
  for (std::uint16_t i = 0; i < count; ++i) fields.push_back(ReadField(request));
  return fields;
}

TIndexDescriptor ReadIndex(TReplyReader& request) {
  const std::vector<std::uint8_t> bytes = request.ReadBytes();
  // The fixed-extent span built below needs exactly this many bytes; making it from a vector of
  // another size is undefined behaviour, so the check has to come first.
  if (bytes.size() != static_cast<std::size_t>(kIndexDescriptorBytes)) request.Damaged();
  return DecodeIndexDescriptor(std::span<const std::uint8_t, kIndexDescriptorBytes>(bytes));
}

// The count of secondary indexes comes before the primary index although it does not include it:
// with a count of 2 the reads are primary, two secondaries, text index, four descriptors in all.
// Secondary indexes are appended, so the definition passed in has to start without any, as the
// fresh ones in create and alter do.
void ReadStructure(TReplyReader& request, TTableDefinition& definition) {
  definition.Fields = ReadFields(request);
  const auto secondary = request.ReadValue<std::uint8_t>();
  definition.PrimaryIndex = ReadIndex(request);
  for (std::uint8_t i = 0; i < secondary; ++i) {
    definition.SecondaryIndexes.push_back(ReadIndex(request));
  }
  definition.TextIndex = ReadIndex(request);
}

// The add and delete index requests end their replies with this, so that the client gets the
// table's info, the active index as one byte and the cursor's position as they stand after the
// change.
void WriteTableState(TRequestBuffer& reply, TDataCursor& cursor) {
  cursor.Table()->WriteRemoteInfo(reply);
  reply.WriteValue(static_cast<std::uint8_t>(cursor.ActiveIndex()));
  WritePositionBlock(reply, cursor.GetRemotePosition());
}

}  // namespace

// The first switch settles whether the code belongs here before anything is read from the request,
// so after a false another handler can still read it from the start. A new code has to be added to
// both switches: listed in the first alone, it would fall into the default branch and run as an
// import.
bool TServerCursors::ServeTables(TRequestCode code, TReplyReader& request,
                                 TRequestBuffer& reply) {
  switch (code) {
    case REQUEST_CREATETABLE:
    case REQUEST_ALTERTABLE:
    case REQUEST_REPAIRTABLE:
    case REQUEST_UPGRADETABLE:
    case REQUEST_ADDPRIMARYINDEX:
    case REQUEST_ADDSECONDARYINDEX:
    case REQUEST_DELETEINDEX:
    case REQUEST_DELETEALLINDEXES:
    case REQUEST_EXPORTTABLE:
    case REQUEST_IMPORTTABLE:
    case REQUEST_TEXTINDEXPARAMS:
      break;
    default:
      return false;
  }
  TDataCursor& cursor = Cursor(request);
  switch (code) {
    case REQUEST_TEXTINDEXPARAMS: {
      // The handle alone asks for the parameters; a block after it stores them at once.
      if (request.BytesLeft() > 0) {
        const auto params = TDataCursor::ReadReplyTextIndexParams(request);
        if (!params) request.Damaged();
        cursor.SetTextIndexParams(*params);
        cursor.StoreTextIndexParams();
      }
      // Written after a store as well, so the client gets back what the cursor holds afterwards.
      TDataCursor::WriteTextIndexParams(reply, cursor.GetTextIndexParams());
      break;
    }
    case REQUEST_CREATETABLE: {
      cursor.SetTableName(request.ReadString());
      cursor.TemporaryTable = request.ReadValue<bool>();
      TTableDefinition definition;
      ReadDefinitionHeader(request, definition);
      // Missing parameters are not refused here, unlike in the text-index request: the empty
      // optional goes on to CreateTable.
      const auto params = TDataCursor::ReadReplyTextIndexParams(request);
      const bool replace = request.ReadValue<bool>();
      ReadStructure(request, definition);
      // The client checked that it asks for the table alone.
      cursor.Exclusive = true;
      cursor.CreateTable(definition, replace, false, params);
      break;
    }
    case REQUEST_ALTERTABLE: {
      cursor.SetTableName(request.ReadString());
      TTableDefinition definition;
      ReadDefinitionHeader(request, definition);
      const auto params = TDataCursor::ReadReplyTextIndexParams(request);
      const bool no_backup = request.ReadValue<bool>();
      TWantedReports wanted;
      wanted.Progress = request.ReadValue<bool>();
      wanted.DataLost = request.ReadValue<bool>();
      ReadStructure(request, definition);
      cursor.Exclusive = true;
      // A named object, since a temporary would be gone at the end of this statement; it lives to
      // the end of the case and so spans the AlterTable call.
      const TServerCursorReports reports(*this, cursor, wanted);
      cursor.AlterTable(definition, params, no_backup);
      break;
    }
    case REQUEST_REPAIRTABLE: {
      cursor.SetTableName(request.ReadString());
      // The five flags are read in the order of RepairTable's first five arguments. The third and
      // fourth serve twice: they also choose the step progress and log reports.
      std::array<bool, 5> flags{};
      for (bool& flag : flags) flag = request.ReadValue<bool>();
      cursor.Exclusive = true;
      const TServerCursorReports reports(*this, cursor, {.StepProgress = flags[2], .Log = flags[3]});
      reply.WriteValue(cursor.RepairTable(flags[0], flags[1], flags[2], flags[3], flags[4], false));
      break;
    }
    case REQUEST_UPGRADETABLE: {
      cursor.SetTableName(request.ReadString());
      TWantedReports wanted;
      wanted.StepProgress = request.ReadValue<bool>();
      wanted.Log = request.ReadValue<bool>();
      cursor.Exclusive = true;
      const TServerCursorReports reports(*this, cursor, wanted);
      cursor.UpgradeTable();
      break;
    }
    case REQUEST_ADDPRIMARYINDEX:
    case REQUEST_ADDSECONDARYINDEX: {
      const TIndexDescriptor index = ReadIndex(request);
      const bool drop_duplicates = request.ReadValue<bool>();
      TWantedReports wanted;
      wanted.Progress = request.ReadValue<bool>();
      wanted.DataLost = request.ReadValue<bool>();
      {
        // The inner block ends the reports before the table state is written to the reply.
        const TServerCursorReports reports(*this, cursor, wanted);
        if (code == REQUEST_ADDPRIMARYINDEX) {
          cursor.AddPrimaryIndex(index, drop_duplicates);
        } else {
          cursor.AddSecondaryIndex(index, drop_duplicates);
        }
      }
      WriteTableState(reply, cursor);
      break;
    }
    case REQUEST_DELETEINDEX:
      cursor.DeleteIndex(request.ReadString());
      WriteTableState(reply, cursor);
      break;
    case REQUEST_DELETEALLINDEXES:
      cursor.DeleteAllIndexes();
      WriteTableState(reply, cursor);
      break;
    default: {  // REQUEST_EXPORTTABLE, REQUEST_IMPORTTABLE
      // SyncToClient is handed the request ahead of the file name, so it has to stay the first
      // call here; the reads after it follow the request's order.
      SyncToClient(cursor, request);
      const std::string file_name = request.ReadString();
      const char delimiter = request.ReadValue<char>();
      const std::vector<TFieldDescriptor> fields = ReadFields(request);
      TDelimitedTextFormats formats;
      formats.DateFormat = request.ReadString();
      formats.TimeFormat = request.ReadString();
      formats.DecimalSeparator = request.ReadValue<char>();
      const bool with_headers = request.ReadValue<bool>();
      const bool progress = request.ReadValue<bool>();
      // The count is declared outside the block below so that it outlives the reports, which end
      // before the reply is written.
      std::int32_t count = 0;
      {
        const TServerCursorReports reports(*this, cursor, {.Progress = progress});
        count = code == REQUEST_EXPORTTABLE
                    ? cursor.ExportTable(file_name, delimiter, fields, formats, with_headers, progress)
                    : cursor.ImportTable(file_name, delimiter, fields, formats, with_headers, progress);
      }
      reply.WriteValue(count);
      WritePositionBlock(reply, cursor.GetRemotePosition());
      reply.WriteData(cursor.CurrentRecord());
      break;
    }
  }
  return true;
}

}  // namespace dbe
