// The test server's table requests beside moves and records: locks and semaphores, the table's
// size and header, emptying, deleting and renaming, and positioning on another cursor's record.
#include <array>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/remote_cursor_state.h"
#include "server_cursors.h"

namespace dbe {

bool TServerCursors::ServeMaintenance(TRequestCode code, TReplyReader& request,
                                      TRequestBuffer& reply) {
  switch (code) {
    case REQUEST_LOCKTABLE:
    case REQUEST_UNLOCKTABLE:
    case REQUEST_LOCKSEMAPHORE:
    case REQUEST_UNLOCKSEMAPHORE:
    case REQUEST_TABLESIZE:
    case REQUEST_EMPTYTABLE:
    case REQUEST_DELETETABLE:
    case REQUEST_RENAMETABLE:
    case REQUEST_GETDATAHEADER:
    case REQUEST_SETTOCURSOR:
      break;
    default:
      return false;
  }
  TDataCursor& cursor = Cursor(request);
  switch (code) {
    case REQUEST_LOCKTABLE:
      cursor.LockTable();
      WritePositionBlock(reply, cursor.GetRemotePosition());
      break;
    case REQUEST_UNLOCKTABLE:
      cursor.UnlockTable();
      break;
    case REQUEST_LOCKSEMAPHORE:
      reply.WriteValue(cursor.LockSemaphore(request.ReadValue<std::int32_t>()));
      break;
    case REQUEST_UNLOCKSEMAPHORE:
      reply.WriteValue(cursor.UnlockSemaphore(request.ReadValue<std::int32_t>()));
      break;
    case REQUEST_TABLESIZE:
      reply.WriteValue(cursor.GetTableSize());
      break;
    case REQUEST_EMPTYTABLE:
      cursor.EmptyTable();
      WritePositionBlock(reply, cursor.GetRemotePosition());
      break;
    case REQUEST_DELETETABLE:
      cursor.SetTableName(request.ReadString());
      cursor.DeleteTable();
      break;
    case REQUEST_RENAMETABLE: {
      cursor.SetTableName(request.ReadString());
      cursor.RenameTable(request.ReadString());
      break;
    }
    case REQUEST_GETDATAHEADER: {
      cursor.SetTableName(request.ReadString());
      std::array<std::uint8_t, 512> header{};
      std::string password;
      cursor.GetDataHeader(header, password);
      reply.WriteData(header);
      reply.WriteString(password);
      break;
    }
    default: {  // REQUEST_SETTOCURSOR
      SyncToClient(cursor, request);
      TDataCursor& other = Cursor(request);
      SyncToClient(other, request);
      cursor.SetToCursor(other);
      WritePositionBlock(reply, cursor.GetRemotePosition());
      reply.WriteData(cursor.CurrentRecord());
      break;
    }
  }
  return true;
}

}  // namespace dbe
