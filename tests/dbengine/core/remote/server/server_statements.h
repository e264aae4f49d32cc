// The test server's SQL statement requests: each client statement is a statement of the server's
// session; a SELECT's result cursor is served to the client under a cursor handle of its own.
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
class TQueryStatement;
class TServerCursors;

class TServerStatements {
 public:
  explicit TServerStatements(TServerCursors& cursors);
  ~TServerStatements();
  TServerStatements(const TServerStatements&) = delete;
  TServerStatements& operator=(const TServerStatements&) = delete;

  // False for a code that is no statement request. directory: the open directory of a handle;
  // directory_handle: the handle of an open directory (0 for none).
  bool Serve(TRequestCode code, TReplyReader& request, TRequestBuffer& reply,
             const std::function<TDataDirectory&(std::uint32_t)>& directory,
             const std::function<std::uint32_t(const TDataDirectory&)>& directory_handle);
  void Clear();

 private:
  struct TEntry {
    std::unique_ptr<TQueryStatement> Statement;
    std::uint32_t ResultHandle = 0;  // the result's cursor handle; 0 for none
  };
  TEntry& Entry(TReplyReader& request);
  void Prepare(TEntry& entry, TReplyReader& request, TRequestBuffer& reply,
               const std::function<std::uint32_t(const TDataDirectory&)>& directory_handle);
  void Execute(TEntry& entry, TReplyReader& request, TRequestBuffer& reply);
  // A live result's own columns: the count, each definition, and a computed column's tree.
  static void WriteFieldDefinitions(TRequestBuffer& reply, const TDataCursor& cursor);

  TServerCursors& cursors_;
  std::map<std::uint32_t, TEntry> statements_;
  std::uint32_t next_handle_ = 1;
};

}  // namespace dbe
