// The remote side of a cursor's filters: the client keeps the list and the expression trees, the
// server keeps copies that it optimizes and evaluates. An expression travels in its wire form,
// with the node kinds of old servers where the server is one.
#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/sql/expression_tree.h"
#include "dbengine/sql/expression_tree_buffer.h"

namespace dbe {
namespace {

// Servers up to 4.05 number some node kinds differently.
constexpr std::int64_t kOldKindsUpTo = 40500;

}  // namespace

void TCursorFilters::AddOnServer(TFilter& filter, bool estimate) {
  if (filter.IsCallback()) {
    filter.SetServerHandle(cursor_.RemoteAddCallbackFilter(filter.EvaluateLast(), estimate), 0);
    return;
  }
  std::unique_ptr<TExpToken> copy = CopyExpressionTree(filter.Tree());
  if (cursor_.GetServerVersion() <= kOldKindsUpTo) ConvertTokenKindsForWrite(copy.get());
  std::vector<std::uint8_t> bytes;
  const std::int32_t size = WriteExpressionTree(copy.get(), bytes);
  bytes.resize(static_cast<std::size_t>(size));
  std::uint8_t level = 0;
  const std::uint32_t handle =
      cursor_.RemoteAddExpressionFilter(bytes, true, filter.EvaluateLast(), estimate, level);
  filter.SetServerHandle(handle, level);
}

void TCursorFilters::ReplaceOnServer(TFilter& filter) {
  // The server evaluates its own copy of the tree: the new constants reach it only as a new
  // copy. A callback filter has no constants and stays as it is.
  if (filter.IsCallback()) return;
  const std::uint32_t old_handle = filter.ServerHandle();
  if (old_handle != 0) cursor_.RemoteDropFilter(old_handle);
  filter.SetServerHandle(0, 0);
  AddOnServer(filter, filter.Estimate());
  if (filter.Active()) duration_seconds_ = cursor_.RemoteActivateFilter(filter.ServerHandle());
}

bool TCursorFilters::PassesRemoteCallback(std::span<const std::uint8_t> record,
                                          std::int32_t value) {
  const auto first = std::find_if(filters_.begin(), filters_.end(),
                                  [](const auto& filter) { return filter->IsCallback(); });
  return first != filters_.end() && (*first)->CallbackPasses(record, value);
}

}  // namespace dbe
