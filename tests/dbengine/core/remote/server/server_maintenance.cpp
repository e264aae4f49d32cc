// The test server's table requests beside moves and records: locks and semaphores, the table's
// size and header, emptying, optimizing, copying, deleting and renaming, streams, and
// positioning on another cursor's record.
#include <array>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/remote_cursor_state.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_error.h"
#include "server_cursors.h"

namespace dbe {
namespace {

constexpr std::uint16_t kErrorCallback = 8;

// While a stream load runs, each change that fails is put to the client (server callback kind
// 8) and its answer decides how the load goes on.
class TStreamErrorRelay {
 public:
  TStreamErrorRelay(TServerCursors& channel, TDataCursor& cursor)
      : channel_(channel), cursor_(cursor) {
    // The cursor keeps a bare pointer to this object, so the relay must stay where it is while
    // installed; that is why copying is deleted and the destructor clears the callback.
    cursor.SetErrorCallback(this, &TStreamErrorRelay::Ask);
  }
  TStreamErrorRelay(const TStreamErrorRelay&) = delete;
  TStreamErrorRelay& operator=(const TStreamErrorRelay&) = delete;
  ~TStreamErrorRelay() { cursor_.SetErrorCallback(nullptr, nullptr); }

 private:
  // Runs inside the load, once per failed change: it sends both record images and the error's
  // details, blocks in AskClient, and hands the client's one-byte answer back to the load as the
  // return value.
  static std::int32_t Ask(void* self, std::int32_t record_number, std::int32_t,
                          std::int32_t kind, bool retry, const std::exception& error,
                          std::span<const std::uint8_t> record,
                          std::span<const std::uint8_t> stored_record) {
    auto& relay = *static_cast<TStreamErrorRelay*>(self);
    // Null when the failure is not an engine error. The client then gets LEDRA_REMOTEUNKNOWN, an
    // empty table name and the text of what().
    const auto* engine_error = dynamic_cast<const ELEDRAEngineError*>(&error);
    std::vector<std::uint8_t> answer =
        relay.channel_.AskClient(kErrorCallback, [&](TRequestBuffer& out) {
          out.WriteData(record);
          out.WriteData(stored_record);
          out.WriteValue(record_number);
          out.WriteValue(retry);
          out.WriteValue(kind);
          out.WriteValue(static_cast<std::int32_t>(engine_error != nullptr
                                                       ? engine_error->ErrorCode()
                                                       : LEDRA_REMOTEUNKNOWN));
          const std::string table = engine_error != nullptr ? engine_error->ErrorTableName() : "";
          const std::string message =
              engine_error != nullptr ? engine_error->ErrorMessage() : error.what();
          // Eight strings go out in fixed positions and only the third (table) and the sixth
          // (message) carry anything. The blank ones must still be written, or the later values
          // would be read from the wrong place.
          for (const std::string* name : {&kNone, &kNone, &table, &kNone, &kNone, &message,
                                          &kNone, &kNone}) {
            out.WriteString(*name);
          }
          out.WriteValue(std::int32_t{0});
          out.WriteValue(std::int32_t{0});
        });
    TReplyReader reader(relay.cursor_.GetSession().DataEngine(), answer,
                        static_cast<std::int32_t>(answer.size()));
    return reader.ReadValue<std::uint8_t>();
  }

  // An object rather than a literal, because the loop above takes its address.
  static inline const std::string kNone;
  TServerCursors& channel_;
  TDataCursor& cursor_;
};

}  // namespace

// Returns false for a code it does not handle, before anything is read from the request, so the
// request is still intact for another handler. A handled code returns true once its reply values
// are written; failures leave as exceptions.
bool TServerCursors::ServeMaintenance(TRequestCode code, TReplyReader& request,
                                      TRequestBuffer& reply) {
  // This first switch only sorts codes. It has to come before Cursor(request), which reads from
  // the request. A code added here also needs its own case in the second switch, or it would fall
  // into the default there and be run as REQUEST_SETTOCURSOR.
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
    case REQUEST_OPTIMIZETABLE:
    case REQUEST_COPYTABLE:
    case REQUEST_SAVETOSTREAM:
    case REQUEST_LOADFROMSTREAM:
      break;
    default:
      return false;
  }
  TDataCursor& cursor = Cursor(request);
  switch (code) {
    case REQUEST_LOCKTABLE:
      cursor.LockTable();
      // Written after the operation, so the client learns where the cursor stands now rather than
      // where it stood when the request came in.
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
      // The cursor is given the name from the request first, since DeleteTable takes no name
      // itself.
      cursor.SetTableName(request.ReadString());
      cursor.DeleteTable();
      break;
    case REQUEST_RENAMETABLE: {
      // Two names arrive, the current one and then the new one. Reading them in separate
      // statements fixes that order.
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
    case REQUEST_OPTIMIZETABLE: {
      cursor.SetTableName(request.ReadString());
      const std::string index = request.ReadString();
      const bool no_backup = request.ReadValue<bool>();
      request.ReadValue<bool>();  // progress: this server reports none
      // The client checked that it asks for the table alone.
      cursor.Exclusive = true;
      cursor.OptimizeTable(index, no_backup);
      break;
    }
    case REQUEST_COPYTABLE: {
      const std::string destination = request.ReadString();
      const std::string name = request.ReadString();
      const bool copy_indexes = request.ReadValue<bool>();
      request.ReadValue<bool>();
      cursor.CopyTable(destination, name, copy_indexes);
      WritePositionBlock(reply, cursor.GetRemotePosition());
      break;
    }
    case REQUEST_SAVETOSTREAM: {
      // The client's position comes ahead of the mode in the request, so this call must stay
      // first, both to place the cursor and to leave the reader at the right value.
      SyncToClient(cursor, request);
      const auto mode = request.ReadValue<std::uint8_t>();
      // The mode is read in its own statement above because the order in which function arguments
      // are evaluated is not fixed; two reads inside this call could swap.
      const std::vector<std::uint8_t> stream = cursor.SaveToStream(mode, request.ReadValue<bool>());
      reply.WriteValue(static_cast<std::int32_t>(stream.size()));
      reply.WriteData(stream);
      WritePositionBlock(reply, cursor.GetRemotePosition());
      reply.WriteData(cursor.CurrentRecord());
      break;
    }
    case REQUEST_LOADFROMSTREAM: {
      SyncToClient(cursor, request);
      const auto size = request.ReadValue<std::int32_t>();
      const std::vector<std::uint8_t> stream = request.ReadBytes();
      // The size is sent beside the bytes and must agree with them: a size of 100 with 99 bytes is
      // refused. The sign is tested before the cast, which would turn -1 into a huge unsigned
      // number.
      if (size < 0 || stream.size() != static_cast<std::size_t>(size)) request.Damaged();
      const auto mode = request.ReadValue<std::uint8_t>();
      const bool progress = request.ReadValue<bool>();
      const bool server_flag = request.ReadValue<bool>();
      // Lives to the end of this case, and its destructor removes the callback even when
      // LoadFromStream throws, so the cursor is not left pointing at a dead object.
      const TStreamErrorRelay relay(*this, cursor);
      cursor.LoadFromStream(stream, mode, progress, server_flag);
      WritePositionBlock(reply, cursor.GetRemotePosition());
      reply.WriteData(cursor.CurrentRecord());
      break;
    }
    default: {  // REQUEST_SETTOCURSOR
      SyncToClient(cursor, request);
      // The request holds two cursors, each followed by its own position. Both are synced before
      // the move, because the target record is the one the other cursor stands on at the client.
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
