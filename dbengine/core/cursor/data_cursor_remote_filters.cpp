// A remote cursor's filters: the filter layer keeps its list on the client and the server keeps
// the working copies. Adding sends the expression's wire bytes or announces a record callback;
// activating, deactivating and dropping name the server's filter handle (0: every filter) and
// answer with the position the server's cursor takes after it repositions.
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/remote_call.h"

namespace dbe {
namespace {

// Servers before 4.11 expect a byte that later versions dropped.
constexpr std::int64_t kNoPaddingByteFrom = 41100;
// Servers from 4.06 on report how long the activation's bitmap builds took.
constexpr std::int64_t kFilterDurationFrom = 40600;

}  // namespace

std::uint32_t TDataCursor::RemoteAddExpressionFilter(std::span<const std::uint8_t> tree,
                                                     bool owns_tree, bool evaluate_last,
                                                     bool estimate, std::uint8_t& level) {
  std::uint32_t handle = 0;
  RemoteRequest(
      REQUEST_ADDEXPRFILTER, false,
      [&](TRemoteCall& call) {
        call.WriteData(tree).Write(owns_tree).Write(evaluate_last);
        if (GetServerVersion() < kNoPaddingByteFrom) call.Write(std::uint8_t{0});
        call.Write(estimate);
      },
      [&](TReplyReader& reply) {
        handle = reply.ReadValue<std::uint32_t>();
        level = reply.ReadValue<std::uint8_t>();
        if (level > 2) reply.Damaged();
      });
  return handle;
}

std::uint32_t TDataCursor::RemoteAddCallbackFilter(bool evaluate_last, bool estimate) {
  std::uint32_t handle = 0;
  RemoteRequest(
      REQUEST_ADDCALLBACKFILTER, false,
      [&](TRemoteCall& call) {
        call.Write(evaluate_last);
        if (GetServerVersion() < kNoPaddingByteFrom) call.Write(std::uint8_t{0});
        call.Write(estimate);
      },
      [&](TReplyReader& reply) { handle = reply.ReadValue<std::uint32_t>(); });
  return handle;
}

double TDataCursor::RemoteActivateFilter(std::uint32_t handle) {
  double seconds = 0;
  RemoteRequest(
      REQUEST_ACTIVATEFILTER, true, [&](TRemoteCall& call) { call.Write(handle); },
      [&](TReplyReader& reply) {
        if (GetServerVersion() >= kFilterDurationFrom) seconds = reply.ReadValue<double>();
        ReadReplyPosition(reply);
        ReadReplyRecord(reply, {});
      });
  return seconds;
}

void TDataCursor::RemoteDeactivateFilter(std::uint32_t handle) {
  RemoteMove(REQUEST_DEACTIVATEFILTER, [&](TRemoteCall& call) { call.Write(handle); });
}

void TDataCursor::RemoteDropFilter(std::uint32_t handle) {
  RemoteMove(REQUEST_DROPFILTER, [&](TRemoteCall& call) { call.Write(handle); });
}

}  // namespace dbe
