// The test server's cursor requests: each client cursor is a local cursor of the server's
// session, brought to the client's position before each request and answered with the position
// block and the record it then stands on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "dbengine/core/remote/reply_reader.h"
#include "dbengine/core/remote/request_buffer.h"
#include "dbengine/core/remote/request_codes.h"

namespace dbe {

class TDataCursor;
class TDataDirectory;
class TFilter;

// Brings the server's cursor to the client's position: its crack or its bookmark.
void SyncToClient(TDataCursor& cursor, TReplyReader& request);

class TServerCursors {
 public:
  TServerCursors();
  ~TServerCursors();
  TServerCursors(const TServerCursors&) = delete;
  TServerCursors& operator=(const TServerCursors&) = delete;

  // False for a code that is no cursor request. directory: the open directory of a handle
  // (raises for an unknown one).
  bool Serve(TRequestCode code, TReplyReader& request, TRequestBuffer& reply,
             const std::function<TDataDirectory&(std::uint32_t)>& directory);
  // Frees every cursor (before the session's directories go).
  void Clear();
  // A cursor the server's statements own (a SELECT's result): served under a handle of its
  // own until forgotten.
  std::uint32_t AddBorrowed(TDataCursor& cursor);
  void SetBorrowed(std::uint32_t handle, TDataCursor& cursor);
  void ForgetBorrowed(std::uint32_t handle);
  // Asks the client whether the record passes its record-callback filter (server callback
  // kind 1, answered during the request being served).
  std::function<bool(std::span<const std::uint8_t> record, std::int32_t record_number)>
      AskRecordFilter;
  // Server callbacks during a request: one the client does not answer, and one whose answer
  // frame (REQUEST_CALLBACKRESPONSE) is returned.
  using TCallbackWriter = std::function<void(TRequestBuffer&)>;
  std::function<void(std::uint16_t kind, const TCallbackWriter& write)> SendCallback;
  std::function<std::vector<std::uint8_t>(std::uint16_t kind, const TCallbackWriter& write)>
      AskClient;

 private:
  TDataCursor& Cursor(TReplyReader& request);
  // Locks, semaphores, size, header, empty, delete, rename and SetToCursor
  // (server_maintenance.cpp); false for a code that is none of them.
  bool ServeMaintenance(TRequestCode code, TReplyReader& request, TRequestBuffer& reply);
  // Filter requests (server_filters.cpp); false for a code that is none.
  bool ServeFilter(TRequestCode code, TReplyReader& request, TRequestBuffer& reply);
  // Creating, altering, repairing and upgrading tables, indexes, delimited text
  // (server_tables.cpp); false for a code that is none of them.
  bool ServeTables(TRequestCode code, TReplyReader& request, TRequestBuffer& reply);
  static bool RecordFilterThunk(void* self, std::int32_t record_size, const std::uint8_t* record,
                                std::int32_t record_number);

  std::map<std::uint32_t, std::unique_ptr<TDataCursor>> cursors_;
  std::map<std::uint32_t, TDataCursor*> borrowed_;
  std::uint32_t next_handle_ = 1;
  // Drops the handles of the cursor's filters (its close frees them).
  void ForgetFilters(const TDataCursor& cursor);
  struct TServerFilter {
    TDataCursor* Cursor;
    TFilter* Filter;  // the cursor's filter list owns it
  };
  std::map<std::uint32_t, TServerFilter> filters_;
  std::uint32_t next_filter_handle_ = 1;
};

}  // namespace dbe
