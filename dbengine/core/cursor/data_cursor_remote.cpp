// A cursor of a remote session: each operation is one request through the session, and the
// position, record and result come from the reply. The table state holds no files; its headers
// and definitions arrive with the open request's reply.
#include <algorithm>
#include <stdexcept>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/format/data_file.h"

namespace dbe {
namespace {

// Server callback kinds a cursor's request may meet (kinds 0 and 7 are the session's).
constexpr std::uint16_t kRecordFilterCallback = 1;
constexpr std::uint16_t kProgressCallback = 2;
constexpr std::uint16_t kStepProgressCallback = 4;
constexpr std::uint16_t kLogCallback = 5;
constexpr std::uint16_t kDataLostCallback = 6;
constexpr std::uint16_t kErrorCallback = 8;
// Servers from 4.19 on say which kind of change failed.
constexpr std::int64_t kErrorKindFrom = 41900;
// Values of TDataTable::WriteRemoteInfo.
constexpr int kRemoteInfoValues = 8;

}  // namespace

std::int64_t TDataCursor::GetServerVersion() const { return GetSession().ServerVersion; }

// Clamped to at least 1, so 0 or -5 becomes 1: RemoteGetRecord sends this count with its request
// and rejects a reply with fewer than one group. A local cursor has no remote_ and ignores the
// call. Groups already kept are handed out first; the new count counts from the next request on.
void TDataCursor::SetRemoteReadCount(std::int32_t count) {
  if (remote_) remote_->ReadCount = std::max(1, count);
}

// --- Requests -----------------------------------------------------------------------------------

void TDataCursor::RemoteRequest(TRequestCode code, bool with_position,
                                const TRequestWriter& write, const TReplyHandler& read) {
  // Groups read ahead continue from the position before this request, so they go before anything
  // can move the server's cursor, and they stay dropped if the request fails.
  remote_->DropKeptReply();
  TRemoteCall call(GetSession(), code);
  call.Write(remote_->Handle);
  if (with_position) {
    std::vector<std::uint8_t> key = remote_->Position.Key;
    // The key goes out at exactly the active index's key size: an empty one, as after a close, is
    // filled with zero bytes and a longer one is cut.
    key.resize(static_cast<std::size_t>(GetKeySize()), 0);
    call.WriteData(key).Write(remote_->Position.Bof).Write(remote_->Position.Eof);
  }
  if (write) write(call);
  // Callbacks that arrive while the request runs go to HandleServerCallbacks; read sees the reply
  // that ends it. With an empty read the reply's content is left unread.
  TReplyReader& reply = call.Execute(
      [this](TDataSession& session, std::uint16_t kind) { return HandleServerCallbacks(session, kind); });
  if (read) read(reply);
}

// Returns false for a kind that is not the cursor's. Values must be read in the order they arrive,
// as the reply is a plain sequence. The filter, data-lost and error kinds are answered and return
// at once; progress, step progress and log are notifications and fall through to the end.
bool TDataCursor::HandleServerCallbacks(TDataSession& session, std::uint16_t kind) {
  TReplyReader& reply = session.Reply();
  switch (kind) {
    case kRecordFilterCallback: {
      const std::vector<std::uint8_t> record = reply.ReadBytes();
      const auto value = reply.ReadValue<std::int32_t>();
      if (record.size() != static_cast<std::size_t>(GetRecordSize())) reply.Damaged();
      // Without filter hooks the answer is false: a record the client cannot test does not pass.
      const bool passes =
          filter_hooks_ != nullptr && filter_hooks_->PassesRemoteCallback(record, value);
      session.SendCallbackResponse([&](TDataSession& out) { out.WriteRequestValue(passes); });
      return true;
    }
    case kProgressCallback:
      DoProgress(reply.ReadValue<std::int32_t>());
      break;
    case kStepProgressCallback: {
      // The text is read into a local first: C++ leaves the evaluation order of arguments open,
      // and the number follows the text in the reply.
      const std::string text = reply.ReadString();
      DoStepProgress(text, reply.ReadValue<std::int32_t>());
      break;
    }
    case kLogCallback:
      DoLog(reply.ReadString());
      break;
    case kDataLostCallback: {
      const auto cause = reply.ReadValue<std::int32_t>();
      const std::string context = reply.ReadString();
      // The server's own two flags are the starting values, so a flag that DoDataLost leaves alone
      // goes back as it came.
      bool keep_going = reply.ReadValue<bool>();
      bool stop_asking = reply.ReadValue<bool>();
      DoDataLost(cause, context, keep_going, stop_asking);
      session.SendCallbackResponse([&](TDataSession& out) {
        // The answer has the reverse order of the question: stop_asking goes first, then
        // keep_going.
        out.WriteRequestValue(stop_asking);
        out.WriteRequestValue(keep_going);
      });
      return true;
    }
    case kErrorCallback: {
      const std::uint8_t answer = AnswerErrorCallback(session, reply);
      session.SendCallbackResponse([answer](TDataSession& out) { out.WriteRequestValue(answer); });
      return true;
    }
    default:
      return false;
  }
  // A notification gets no answer, so the next message is fetched here.
  session.ReceiveReply();
  return true;
}

// Turns the error the server reports into a local exception, so that the error callback receives
// an exception object, and returns its decision as one byte. All values are read even when no
// callback is set.
std::uint8_t TDataCursor::AnswerErrorCallback(TDataSession& session, TReplyReader& reply) {
  const std::vector<std::uint8_t> record = reply.ReadBytes();
  const std::vector<std::uint8_t> stored = reply.ReadBytes();
  const auto record_size = static_cast<std::size_t>(GetRecordSize());
  // The failing record must have exactly the record size. The stored one may also be empty, and
  // the callback then gets an empty image.
  if (record.size() != record_size || (!stored.empty() && stored.size() != record_size)) {
    reply.Damaged();
  }
  const auto record_number = reply.ReadValue<std::int32_t>();
  const bool retry = reply.ReadValue<bool>();
  // Older servers do not say which change failed.
  const std::int32_t kind =
      GetServerVersion() >= kErrorKindFrom ? reply.ReadValue<std::int32_t>() : 0;
  const auto code = reply.ReadValue<std::int32_t>();
  const TErrorNames names = session.ReadReplyErrorNames();
  // Without an error callback of its own the client lets the record fail.
  if (!error_callback_) return static_cast<std::uint8_t>(kStreamErrorFail);
  // Fail also stands if RaiseError should return without throwing.
  std::int32_t answer = kStreamErrorFail;
  try {
    // Raised only to be caught just below: this builds the exception object from the code and
    // names. The callback runs inside the handler, so an exception of its own leaves this method
    // instead of becoming an answer.
    session.DataEngine().RaiseError(static_cast<TErrorCode>(code), names);
  } catch (const std::exception& error) {
    answer = error_callback_.Function(error_callback_.UserData, record_number,
                                      static_cast<std::int32_t>(record_size), kind, retry, error,
                                      record, stored);
  }
  // Any answer but fail, abort and retry skips the record, on the server as here.
  if (answer < kStreamErrorFail || answer > kStreamErrorRetry) answer = kStreamErrorSkip;
  return static_cast<std::uint8_t>(answer);
}

// Needs the right index to be active, as the key is read at that index's size. The table counts go
// into the shared data file state, and the cursor's position is replaced last, so a block that
// cannot be read leaves the old position standing.
void TDataCursor::ReadReplyPosition(TReplyReader& reply) {
  TRemotePosition position = ReadPositionBlock(reply, GetKeySize());
  table_->DataFile().ReadRemoteCounts(position.Slots, position.LastAutoInc, position.LastUpdate,
                                      position.TableRecordCount);
  remote_->Position = std::move(position);
}

// The size is checked before current_record_ is replaced. Callers that want only the cursor's own
// copy renewed pass an empty span.
void TDataCursor::ReadReplyRecord(TReplyReader& reply, std::span<std::uint8_t> record) {
  std::vector<std::uint8_t> bytes = reply.ReadBytes();
  if (bytes.size() != static_cast<std::size_t>(GetRecordSize())) reply.Damaged();
  current_record_ = std::move(bytes);
  CopyCurrentRecord(record);
}

// The opposite direction of ReadReplyPosition: fills the same structure from this cursor's own
// state and the table header.
TRemotePosition TDataCursor::GetRemotePosition() const {
  TRemotePosition position;
  position.RecordNumber = GetRecordNumber();
  position.PhysicalNumber = GetPhysicalRecordNumber();
  position.RecordCount = GetRecordCount();
  const TDataHeader& header = table_->DataFile().State().Header();
  // NextRecord lies one past the last slot: 101 means 100 slots.
  position.Slots = header.NextRecord - 1;
  position.LastAutoInc = header.LastAutoInc;
  position.LastUpdate = header.LastUpdate + kLastUpdateBias;
  position.TableRecordCount = header.RecordCount;
  // The key gets its full size first, as GetBookmark fills the buffer it is given.
  position.Key.assign(static_cast<std::size_t>(GetKeySize()), 0);
  GetBookmark(position.Key);
  position.Bof = Bof();
  position.Eof = Eof();
  return position;
}

// --- Life cycle ---------------------------------------------------------------------------------

void TDataCursor::CreateRemoteCursor() {
  // RemoteRequest cannot serve here: it starts with the cursor's handle, which only this reply
  // brings. The directory's handle is sent instead.
  remote_ = std::make_unique<TRemoteCursorState>();
  TRemoteCall call(directory_->Session(), REQUEST_CREATECURSOR);
  call.Write(directory_->RemoteHandle);
  remote_->Handle = call.Execute().ReadValue<std::uint32_t>();
}

// Frees the server's cursor only. remote_ stays, as OpenRemoteResult puts another handle into it.
void TDataCursor::FreeRemoteCursor() {
  if (!remote_ || directory_ == nullptr) return;
  try {
    RemoteRequest(REQUEST_FREECURSOR, false, {}, {});
  } catch (const std::exception&) {
    // The server frees a lost connection's cursors itself.
  }
}

void TDataCursor::OpenRemoteCursor() {
  fields_.FreeFieldDefs();
  table_ = &directory_->OpenTable(table_name_, display_name_, Exclusive, TemporaryTable, nullptr,
                                  nullptr, false, false);
  try {
    // The table state is shared by the cursors that have it open, so only its first user fills it
    // from the reply.
    const bool first_user = table_->OpenCount <= 1;
    RemoteRequest(
        REQUEST_OPENCURSOR, false,
        [&](TRemoteCall& call) { call.WriteString(table_name_).Write(Exclusive).Write(ReadOnly); },
        [&](TReplyReader& reply) {
          if (first_user) {
            table_->ReadRemoteInfo(reply);
          } else {
            // Later users step over the same values, so that the position block comes next. The
            // count must match what ReadRemoteInfo reads.
            for (int i = 0; i < kRemoteInfoValues; ++i) reply.Skip();
          }
          // A read-only table makes the cursor read-only, whatever the caller asked for.
          if (table_->ReadOnly) ReadOnly = true;
          const TDataFileHeader& state = table_->DataFile().State();
          locale_ = state.Header().LocaleId;
          fields_.BuildFieldList(state.Fields(), state.Header().RecordSize, !ResultSetRecords, table_name_,
                                 directory_->GetPath());
          // Sized only now, as the record size comes from the field list just built.
          current_record_.assign(static_cast<std::size_t>(fields_.RecordSize()), 0);
          // The position comes before the index it belongs to: its key is checked once the
          // index is active.
          TRemotePosition position = ReadPositionBlock(reply, kAnyKeySize);
          SelectIndex(reply.ReadValue<std::uint8_t>());
          if (position.Key.size() != static_cast<std::size_t>(GetKeySize())) reply.Damaged();
          // ReadReplyPosition cannot do this step: it reads the block at the active index's key
          // size, and the index was not yet known when the block came.
          table_->DataFile().ReadRemoteCounts(position.Slots, position.LastAutoInc,
                                              position.LastUpdate, position.TableRecordCount);
          remote_->Position = std::move(position);
        });
  } catch (...) {
    // The table is already open here and the reply may be half read, so the cursor is closed
    // before the first error goes on.
    CloseCursor(true);
    throw;
  }
}

void TDataCursor::CloseRemoteCursor() {
  try {
    RemoteRequest(REQUEST_CLOSECURSOR, false, {}, {});
  } catch (const std::exception&) {
    // A lost connection never keeps a cursor from closing.
  }
  remote_->DropKeptReply();
  // The handle is kept, so the same server cursor can be opened again; only the position is
  // forgotten.
  remote_->Position = {};
}

}  // namespace dbe

namespace dbe {

void TDataCursor::OpenRemoteResult(std::uint32_t handle, const std::string& table_name,
                                   bool exclusive, bool temporary) {
  if (!remote_) throw std::logic_error("a remote result needs a cursor of a remote session");
  // Freed before the handle is overwritten, since afterwards nothing here would name the old
  // server cursor.
  FreeRemoteCursor();
  remote_->Handle = handle;
  SetTableName(table_name);
  Exclusive = exclusive;
  TemporaryTable = temporary;
  // The open request uses the new handle, and the name and flags must be set by now because the
  // open passes them on.
  OpenCursor();
}

// The reply belongs to a request made elsewhere, so the kept groups that RemoteRequest would have
// dropped are dropped here. Position comes before record, as in a move's reply.
void TDataCursor::RefreshRemoteResult(TReplyReader& reply) {
  remote_->DropKeptReply();
  ReadReplyPosition(reply);
  ReadReplyRecord(reply, {});
}

}  // namespace dbe
