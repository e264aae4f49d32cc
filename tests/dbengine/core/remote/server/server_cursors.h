// The test server's cursor requests: each client cursor is a local cursor of the server's
// session, brought to the client's position before each request and answered with the position
// block and the record it then stands on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "dbengine/core/remote/reply_reader.h"
#include "dbengine/core/remote/request_buffer.h"
#include "dbengine/core/remote/request_codes.h"

namespace dbe {

class TDataCursor;
class TDataDirectory;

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

 private:
  TDataCursor& Cursor(TReplyReader& request);

  std::map<std::uint32_t, std::unique_ptr<TDataCursor>> cursors_;
  std::uint32_t next_handle_ = 1;
};

}  // namespace dbe
