// The test server's filter requests: a client's expression arrives in its wire form and is
// verified again against the server's table before it becomes a filter of the server's cursor;
// a record-callback filter asks the client about each record it tests.
#include <chrono>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/cursor/remote_cursor_state.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/sql/expression_tree_buffer.h"
#include "server_cursors.h"

namespace dbe {

bool TServerCursors::RecordFilterThunk(void* self, std::int32_t record_size,
                                       const std::uint8_t* record, std::int32_t record_number) {
  const auto& cursors = *static_cast<TServerCursors*>(self);
  if (!cursors.AskRecordFilter) return false;
  return cursors.AskRecordFilter(
      std::span<const std::uint8_t>(record, static_cast<std::size_t>(record_size)),
      record_number);
}

void TServerCursors::ForgetFilters(const TDataCursor& cursor) {
  std::erase_if(filters_, [&](const auto& entry) { return entry.second.Cursor == &cursor; });
}

bool TServerCursors::ServeFilter(TRequestCode code, TReplyReader& request,
                                 TRequestBuffer& reply) {
  if (code == REQUEST_ADDEXPRFILTER || code == REQUEST_ADDCALLBACKFILTER) {
    TDataCursor& cursor = Cursor(request);
    TCursorFilters& filters = TCursorFilters::Of(cursor);
    TFilter* filter = nullptr;
    if (code == REQUEST_ADDEXPRFILTER) {
      const std::vector<std::uint8_t> bytes = request.ReadBytes();
      request.ReadValue<bool>();  // the server's copy always owns its tree
      const bool evaluate_last = request.ReadValue<bool>();
      const bool estimate = request.ReadValue<bool>();
      std::unique_ptr<TExpToken> tree;
      ReadExpressionTree(bytes, tree);
      // Column bindings come from the server's own table, never from the peer.
      filter = &filters.AddReceivedFilter(std::move(tree), evaluate_last, estimate);
    } else {
      const bool evaluate_last = request.ReadValue<bool>();
      request.ReadValue<bool>();  // estimate: a callback has nothing to estimate
      filter = &filters.AddFilter(this, {}, nullptr, &RecordFilterThunk, evaluate_last, false,
                                  false, false);
    }
    const std::uint32_t handle = next_filter_handle_++;
    filters_[handle] = {&cursor, filter};
    reply.WriteValue(handle);
    if (code == REQUEST_ADDEXPRFILTER) reply.WriteValue(filter->Level());
    return true;
  }
  if (code != REQUEST_ACTIVATEFILTER && code != REQUEST_DEACTIVATEFILTER &&
      code != REQUEST_DROPFILTER) {
    return false;
  }
  TDataCursor& cursor = Cursor(request);
  SyncToClient(cursor, request);
  const auto handle = request.ReadValue<std::uint32_t>();
  TFilter* filter = nullptr;
  if (handle != 0) {
    const auto found = filters_.find(handle);
    if (found == filters_.end() || found->second.Cursor != &cursor) {
      cursor.RaiseError(LEDRA_NOSUCHFILTER);
    }
    filter = found->second.Filter;
  }
  TCursorFilters& filters = TCursorFilters::Of(cursor);
  if (code == REQUEST_ACTIVATEFILTER) {
    filters.ActivateFilter(filter);
    reply.WriteValue(filters.FilterDuration());
  } else if (code == REQUEST_DEACTIVATEFILTER) {
    filters.DeactivateFilter(filter);
  } else {
    filters.DropFilter(filter);
    if (handle == 0) {
      ForgetFilters(cursor);
    } else {
      filters_.erase(handle);
    }
  }
  WritePositionBlock(reply, cursor.GetRemotePosition());
  reply.WriteData(cursor.CurrentRecord());
  return true;
}

}  // namespace dbe
