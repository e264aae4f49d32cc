// The messages of a remote session: packing a request, sending it, receiving and unpacking the
// reply, the server's password and procedure-progress callbacks, reply errors, time-outs,
// progress and trace records.
#include <algorithm>
#include <array>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/remote_frames.h"
#include "dbengine/core/files/file_engine.h"
#include "dbengine/core/files/os_queries.h"
#include "dbengine/core/remote/data_socket.h"
#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/date_time.h"

namespace dbe {
namespace {

// ReceiveMessage gives kTimedOut only while no byte of a reply has come. A pause inside a frame
// becomes kFailed there, so the time-out callback is asked just in the first case.
enum TReceiveResult : int { kTimedOut = 0, kComplete = 1, kFailed = 2 };

// The kind is the first value of a reply whose code is LEDRA_REMOTECALLBACK. ReceiveReply answers
// these two kinds itself and leaves any other kind to its caller.
constexpr std::uint16_t kPasswordCallback = 0;
constexpr std::uint16_t kProcedureProgressCallback = 7;

std::string ShortString(const std::string& text) { return text.substr(0, 255); }

}  // namespace

void TDataSession::Lock() { request_lock_.lock(); }

// The buffers are shrunk while the lock is still held, since the next holder may start filling
// them as soon as it is released.
void TDataSession::Unlock() {
  ShrinkBuffers();
  request_lock_.unlock();
}

// A large reply would otherwise keep its memory for the life of the session. Once the reply buffer
// has been dropped, Reply() raises until another message is unpacked, so values must be read
// before Unlock.
void TDataSession::ShrinkBuffers() {
  request_.Shrink();
  if (reply_.size() > static_cast<std::size_t>(kFrameBufferStep)) {
    // The reader was made over reply_, so it goes before the bytes do.
    reply_reader_.reset();
    reply_.clear();
    reply_.shrink_to_fit();
    reply_end_ = kFrameHeaderSize;
  }
}

// A null result means a plain frame. PackRequest and UnpackReply both ask here, so the two
// directions follow the same rule.
TCryptoContext* TDataSession::FrameEncryption() {
  if (plain_mode_ || !remote_encryption_ || !encryption_) return nullptr;
  return &*encryption_;
}

// Must run after the last value is written and before TransmitRequest, which takes the number of
// bytes to send from the header kept here.
void TDataSession::PackRequest() {
  request_header_ = PackFrame(*engine_, request_.Bytes(), request_.PayloadLength(),
                              {.Code = request_code_,
                               .SessionCompression = RemoteCompression,
                               .PeerVersion = ServerVersion,
                               .Encryption = FrameEncryption()});
}

void TDataSession::RaiseLost() {
  engine_->RaiseError(LEDRA_REMOTECOMMLOST, {.RemoteHost = GetRemoteHostName()});
}

// Calls back at 0 bytes, at 100 percent, and otherwise only after a full step: with a step of 5
// and a last report of 20, 24 is passed over and 25 is reported. Pings stay silent.
void TDataSession::ReportProgress(bool sending, std::int32_t bytes, std::int32_t total,
                                  std::int32_t& last_percent) {
  const THook<TRemoteProgressCallback>& callback =
      sending ? send_progress_callback_ : receive_progress_callback_;
  if (pinging_ || !callback.Installed()) return;
  // The product is taken in 64 bits because 30,000,000 bytes times 100 no longer fits in 32. A
  // total of zero or less counts as done.
  const auto percent =
      total <= 0 ? 100 : static_cast<std::int32_t>(std::int64_t{bytes} * 100 / total);
  const bool first = bytes == 0;
  if (!first && percent != 100 && percent < last_percent + GetProgressStepPercent()) return;
  last_percent = percent;
  callback.Function(callback.UserData, bytes, percent);
}

// Sends exactly FrameLength bytes in pieces of at most kFrameBufferStep; a frame of two and a half
// steps goes out as three pieces. On failure the socket's error is kept in the engine before the
// caller disconnects.
bool TDataSession::TransmitRequest() {
  if (!socket_) return false;
  const std::int32_t total = request_header_.FrameLength;
  const std::span<const std::uint8_t> frame =
      std::span(request_.Bytes()).first(static_cast<std::size_t>(total));
  std::int32_t last_percent = 0;
  ReportProgress(true, 0, total, last_percent);
  for (std::int32_t sent = 0; sent < total;) {
    const std::int32_t piece = std::min(kFrameBufferStep, total - sent);
    if (!socket_->SendBuffer(frame.subspan(static_cast<std::size_t>(sent),
                                           static_cast<std::size_t>(piece)))) {
      engine_->LastSocketError = socket_->LastError();
      return false;
    }
    sent += piece;
    ReportProgress(true, sent, total, last_percent);
  }
  Trace(TRemoteTraceEvent::Request, 0);
  return true;
}

// The connection is dropped before the error is raised, as a frame cut off part-way must not be
// followed by another one on the same stream.
void TDataSession::TransmitOrLose() {
  if (TransmitRequest()) return;
  Disconnect();
  RaiseLost();
}

// Fills the whole buffer or fails. The time-out applies to each wait, not to the whole read, so a
// slow but steady reply is never cut off.
int TDataSession::ReceiveExactly(std::span<std::uint8_t> buffer, bool report_progress,
                                 std::int32_t total) {
  const std::int32_t wait_ms = std::int32_t{RemoteTimeout} * 1000;
  // Bytes of the frame already read before this call, so that progress counts from the frame's
  // start: a total of 1000 with a 900-byte buffer begins at 100.
  const auto start = static_cast<std::int32_t>(total - static_cast<std::int32_t>(buffer.size()));
  std::int32_t last_percent = 0;
  for (std::size_t received = 0; received < buffer.size();) {
    if (!socket_->WaitForData(wait_ms)) return kTimedOut;
    const std::size_t piece =
        std::min<std::size_t>(buffer.size() - received, static_cast<std::size_t>(kFrameBufferStep));
    const std::int32_t count = socket_->ReceiveBuffer(buffer.subspan(received, piece));
    // A count of 0 ends the read just as an error does, but only a negative count replaces
    // LastSocketError.
    if (count <= 0) {
      if (count < 0) engine_->LastSocketError = socket_->LastError();
      return kFailed;
    }
    received += static_cast<std::size_t>(count);
    if (report_progress) {
      ReportProgress(false, start + static_cast<std::int32_t>(received), total, last_percent);
    }
  }
  return kComplete;
}

// Reads one frame in three steps: the signature digest, the length, then the rest. Any exception,
// including one from unpacking or from a progress callback, becomes kFailed, on which ReceiveReply
// disconnects.
int TDataSession::ReceiveMessage() {
  try {
    if (!socket_) return kFailed;
    if (!socket_->WaitForData(std::int32_t{RemoteTimeout} * 1000)) return kTimedOut;
    std::array<std::uint8_t, kFrameEncryptedOffset> head{};
    if (ReceiveExactly(std::span(head).first<16>(), false, 0) != kComplete) return kFailed;
    TMD5Digest digest{};
    std::copy_n(head.begin(), digest.size(), digest.begin());
    // Either the engine's own signature or the default one is accepted. The check comes before the
    // length is used, so a stream that is not a frame is refused after 16 bytes.
    if (!SameDigest(digest, engine_->SignatureDigest()) &&
        !SameDigest(digest, MD5DigestString(kDefaultEngineSignature))) {
      return kFailed;
    }
    // Once a frame has begun, a pause of the whole time-out ends it: a reply cannot resume in
    // the middle, so waiting again would only read the rest as a new frame.
    if (ReceiveExactly(std::span(head).subspan<16, 4>(), false, 0) != kComplete) return kFailed;
    const std::int32_t frame_length = ReadInt32LE(std::span(head).subspan<16, 4>());
    // The length covers the whole frame, header included. It is checked before the buffer is sized
    // by it, which keeps a negative or huge value from reaching assign.
    if (frame_length < kFrameHeaderSize || frame_length > kMaxFrameLength) return kFailed;
    reply_reader_.reset();
    reply_.assign(static_cast<std::size_t>(frame_length), 0);
    std::copy(head.begin(), head.end(), reply_.begin());
    std::int32_t last_percent = 0;
    ReportProgress(false, 0, frame_length, last_percent);
    if (ReceiveExactly(std::span(reply_).subspan(kFrameEncryptedOffset), true, frame_length) !=
        kComplete) {
      return kFailed;
    }
    UnpackReply();
    // Time is counted from the start of ExecuteRequest, so callback replies and the final reply of
    // one request share the same starting point.
    Trace(TRemoteTraceEvent::Reply, TicksBetween(request_started_ms_, GetTicks()));
    return kComplete;
  } catch (...) {
    return kFailed;
  }
}

// reply_end_ is an offset into reply_, not a payload size: the header's length is added so that
// the reader stops where the payload does.
void TDataSession::UnpackReply() {
  reply_header_ = UnpackFrame(*engine_, reply_, FrameEncryption());
  reply_end_ = kFrameHeaderSize + reply_header_.PayloadLength;
  reply_reader_.emplace(*engine_, reply_, reply_end_);
}

TReplyReader& TDataSession::Reply() {
  if (!reply_reader_) engine_->RaiseError(LEDRA_UNCOMPRESS);
  return *reply_reader_;
}

// Loops until a reply arrives that is not a callback handled here. Password and progress callbacks
// are answered on the same connection, after which the wait for the real reply goes on.
void TDataSession::ReceiveReply() {
  for (;;) {
    const int result = ReceiveMessage();
    if (result == kFailed) {
      Disconnect();
      RaiseLost();
    }
    if (result == kTimedOut) {
      // Staying connected has to be asked for: without a callback, or when it leaves the flag
      // alone, a time-out loses the session. Otherwise a further full time-out is waited.
      bool stay_connected = false;
      if (timeout_callback_.Installed()) {
        timeout_callback_.Function(timeout_callback_.UserData, stay_connected);
      }
      if (stay_connected) continue;
      Disconnect();
      RaiseLost();
    }
    if (GetReplyCode() != LEDRA_REMOTECALLBACK) return;
    callback_kind_ = ReadReplyValue<std::uint16_t>();
    if (callback_kind_ == kPasswordCallback) {
      const bool answer = CallPasswordCallback();
      SetRequestCode(REQUEST_CALLBACKRESPONSE);
      BeginRequest();
      WriteRequestValue(answer);
    } else if (callback_kind_ == kProcedureProgressCallback) {
      // The values must be read in this order, and before the answer is built. Without an
      // installed callback the server's own abort value is sent back unchanged.
      const std::string status = ReadReplyString();
      const auto percent = ReadReplyValue<std::int32_t>();
      bool abort = ReadReplyValue<bool>();
      if (procedure_progress_callback_.Installed()) {
        procedure_progress_callback_.Function(procedure_progress_callback_.UserData, status,
                                              percent, abort);
      }
      SetRequestCode(REQUEST_CALLBACKRESPONSE);
      BeginRequest();
      WriteRequestValue(abort);
    } else {
      // The callback reply stays current, and callback_kind_ tells the caller which kind it has to
      // deal with.
      return;
    }
    PackRequest();
    TransmitOrLose();
  }
}

// Sends the request already packed in request_ and waits for its reply, making at most two
// attempts. Errors from Reconnect are not caught, so a failed reconnection ends the request at
// once.
void TDataSession::ExecuteRequest() {
  request_started_ms_ = GetTicks();
  const TRequestCode code = request_code_;
  for (std::int32_t attempt = 0;; ++attempt) {
    bool sent = false;
    try {
      // A connection known to be dead raises before anything is sent, which leads to the same
      // single reconnection as a failed send.
      if (!connected_ || !socket_ || !socket_->IsConnected()) {
        Disconnect();
        RaiseLost();
      }
      TransmitOrLose();
      sent = true;
      ReceiveReply();
      return;
    } catch (...) {
      // Only a frame that never went out is sent again: the server may have carried out one it
      // received, and running an append or a delete twice would change the data twice.
      if (sent || attempt > 0) throw;
    }
    Reconnect();
    request_code_ = code;
  }
}

void TDataSession::CheckReplyError() {
  if (GetReplyCode() != 0) RaiseReplyError();
}

void TDataSession::RaiseReplyError() { engine_->RaiseError(GetReplyCode(), ReadReplyErrorNames()); }

// The names are read in the order they stand in the reply, so the list must not be rearranged.
// Line and column are read only from servers of version 40900 on; reading them from an older one
// would run past what it sent.
TErrorNames TDataSession::ReadReplyErrorNames() {
  TErrorNames names;
  names.RemoteHost = GetRemoteHostName();
  for (std::string* name : {&names.UserName, &names.DatabaseName, &names.TableName,
                            &names.FieldName, &names.IndexName, &names.Message,
                            &names.ProcedureName, &names.EventName}) {
    *name = ReadReplyString();
  }
  if (ServerVersion >= 40900) {
    names.Line = ReadReplyValue<std::int32_t>();
    names.Column = ReadReplyValue<std::int32_t>();
  }
  return names;
}

void TDataSession::Trace(TRemoteTraceEvent event, std::uint32_t duration_ms) {
  if (!RemoteTrace || !trace_callback_.Installed()) return;
  TRemoteTraceRecord record;
  record.DateTime = classlib::Now();
  record.EventType = event;
  record.Duration = duration_ms;
  record.RemoteEncryption = remote_encryption_;
  record.RemoteCompression = RemoteCompression;
  record.RemoteHost = ShortString(RemoteHost);
  record.RemoteAddress = ShortString(RemoteAddress);
  record.RemotePort = RemotePort;
  record.RemoteService = ShortString(RemoteService);
  record.RemoteUser = ShortString(RemoteUser);
  // Request and reply details are filled only for the events they belong to; a reply's record also
  // repeats the request it answers.
  if (event == TRemoteTraceEvent::Request || event == TRemoteTraceEvent::Reply) {
    record.RequestCode = request_code_;
    record.RequestName = TDataEngine::GetRequestName(request_code_);
    record.RequestLength = request_header_.FrameLength;
  }
  if (event == TRemoteTraceEvent::Reply) {
    record.ReplyCode = reply_header_.Code;
    record.ReplyErrorName = TDataEngine::GetErrorName(reply_header_.Code);
    record.ReplyLength = static_cast<std::int32_t>(reply_.size());
  }
  try {
    trace_callback_.Function(trace_callback_.UserData, record);
  } catch (...) {
    // A trace callback never disturbs the exchange.
  }
}

}  // namespace dbe
