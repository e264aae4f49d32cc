// A remote cursor's navigation, key search and record changes: one request each, answered by the
// position block and the record the server's cursor then stands on. Next and prior reads fetch
// several records per request when asked and hand them out one per call.
#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/remote_call.h"

namespace dbe {

// The request carries the client's position, and the reply's position replaces it before the
// record is read, in the order of the reply. An empty record span renews only the cursor's own
// copy.
void TDataCursor::RemoteMove(TRequestCode code, const TRequestWriter& write,
                             std::span<std::uint8_t> record) {
  RemoteRequest(code, true, write, [&](TReplyReader& reply) {
    ReadReplyPosition(reply);
    ReadReplyRecord(reply, record);
  });
}

bool TDataCursor::RemoteSearch(TRequestCode code, const TRequestWriter& write,
                               std::span<std::uint8_t> output) {
  // The position and record follow the flag in either case, so an unsuccessful search also leaves
  // the cursor where the server's now stands.
  bool found = false;
  RemoteRequest(code, true, write, [&](TReplyReader& reply) {
    found = reply.ReadValue<bool>();
    ReadReplyPosition(reply);
    ReadReplyRecord(reply, output);
  });
  return found;
}

TErrorCode TDataCursor::RemoteGetRecord(TRequestCode code, std::span<std::uint8_t> record) {
  TRemoteCursorState& state = *remote_;
  // Kept groups serve only the request code that fetched them. With a ReadCount of 10 and a full
  // reply, one call asks the server and the next nine are answered from memory; a change of
  // direction asks anew.
  if (!state.Kept || state.KeptCode != code || state.KeptGroups <= 0) {
    std::vector<std::uint8_t> frame;
    std::int32_t frame_end = 0;
    RemoteRequest(code, true, [&](TRemoteCall& call) { call.Write(state.ReadCount); },
                  [&](TReplyReader& reply) {
                    // The frame is copied because the session's reply is overwritten by later
                    // messages, while the groups are read over several calls.
                    const std::span<const std::uint8_t> whole = GetSession().ReplyFrame();
                    frame.assign(whole.begin(), whole.end());
                    frame_end = static_cast<std::int32_t>(whole.size());
                    static_cast<void>(reply);
                  });
    state.KeptFrame = std::move(frame);
    state.Kept.emplace(GetSession().DataEngine(), state.KeptFrame, frame_end);
    const auto groups = state.Kept->ReadValue<std::int32_t>();
    // With a ReadCount of 10, a group count of 0 or 11 marks the reply as damaged.
    if (groups < 1 || groups > state.ReadCount) state.Kept->Damaged();
    state.KeptCode = code;
    state.KeptGroups = groups;
  }
  TReplyReader& kept = *state.Kept;
  --state.KeptGroups;
  try {
    const auto result = kept.ReadValue<std::uint16_t>();
    ReadReplyPosition(kept);
    ReadReplyRecord(kept, record);
    // A group with a nonzero result ends the read-ahead. Its position and record are still taken
    // over, but the caller's buffer is cleared.
    if (result != 0) {
      state.DropKeptReply();
      if (!record.empty()) std::fill(record.begin(), record.end(), std::uint8_t{0});
    }
    if (state.KeptGroups == 0) state.DropKeptReply();
    return result;
  } catch (...) {
    // A group that breaks off leaves the reader between values, so the next call must start with a
    // new request.
    state.DropKeptReply();
    throw;
  }
}

void TDataCursor::RemoteWriteRecord(TRequestCode code, std::span<std::uint8_t> record,
                                    const TRequestWriter& flags) {
  RemoteRequest(
      code, true,
      [&](TRemoteCall& call) {
        // The order is fixed: record image, flags, then the BLOB contents.
        call.WriteData(ServerRecordImage(record));
        flags(call);
        WriteBlobUploads(call, record);
      },
      [&](TReplyReader& reply) {
        ReadReplyPosition(reply);
        ReadReplyRecord(reply, {});
        // The reply holds two records: the one the cursor now stands on, and the written one, from
        // which the caller's BLOB fields are brought up to date.
        const std::vector<std::uint8_t> written = reply.ReadBytes();
        if (written.size() != record.size()) reply.Damaged();
        TakeServerRecordBlobs(record, written);
      });
}

TErrorCode TDataCursor::RemoteCurrentRecord(TRequestCode code, std::span<std::uint8_t> record,
                                            bool for_edit) {
  // Leaves current_record_ alone, unlike ReadReplyRecord, and returns the server's result code
  // instead of raising it.
  TErrorCode result = 0;
  // An edit's change test compares the caller's record with the stored one: it goes along.
  std::vector<std::uint8_t> caller(static_cast<std::size_t>(GetRecordSize()), 0);
  std::copy_n(record.begin(), std::min(record.size(), caller.size()), caller.begin());
  RemoteRequest(code, true, [&](TRemoteCall& call) { call.Write(for_edit).WriteData(caller); },
                [&](TReplyReader& reply) {
                  result = reply.ReadValue<std::uint16_t>();
                  ReadReplyPosition(reply);
                  std::vector<std::uint8_t> bytes = reply.ReadBytes();
                  if (bytes.size() != static_cast<std::size_t>(GetRecordSize())) reply.Damaged();
                  if (!record.empty()) {
                    // The caller's buffer may differ in size: a shorter one gets the record's
                    // start, a longer one ends in zeros.
                    std::fill(record.begin(), record.end(), std::uint8_t{0});
                    std::copy_n(bytes.begin(), std::min(bytes.size(), record.size()),
                                record.begin());
                  }
                });
  return result;
}

}  // namespace dbe
