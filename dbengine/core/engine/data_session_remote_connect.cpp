// The connection of a remote session: connect, reconnect, login, logout, disconnect, session
// parameters and pinging.
#include <algorithm>
#include <mutex>
#include <string>
#include <system_error>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/base/thread_timer.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/remote_ping_thread.h"
#include "dbengine/core/files/os_queries.h"
#include "dbengine/core/remote/data_socket.h"

namespace dbe {
namespace {

// Sets a flag for a scope; cleared however the scope ends.
class TFlagSetScope {
 public:
  // The end of the scope sets the flag to false, not back to its earlier value, so two nested
  // scopes on one flag would clear it at the end of the inner one.
  explicit TFlagSetScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagSetScope() { flag_ = false; }
  TFlagSetScope(const TFlagSetScope&) = delete;
  TFlagSetScope& operator=(const TFlagSetScope&) = delete;

 private:
  bool& flag_;
};

constexpr std::int32_t kMaxLoginRefusals = 3;

}  // namespace

void TDataSession::OpenSocket(TRemoteTraceEvent event) {
  socket_ = std::make_unique<TDataSocket>();
  try {
    // RemoteTimeout is in seconds and the socket takes milliseconds: 300 becomes 300000. The value
    // is widened to 32 bits first, so even 65535 seconds fits.
    socket_->Open({RemoteHost, RemoteAddress, RemotePort, RemoteService},
                  std::int32_t{RemoteTimeout} * 1000);
  } catch (const std::system_error& error) {
    engine_->LastSocketError = error.code().value();
    socket_.reset();
    engine_->RaiseError(LEDRA_REMOTECONNECT, {.RemoteHost = GetRemoteHostName()});
  }
  // Set only once the socket is open, so a failed open leaves the session unconnected and without
  // a socket.
  connected_ = true;
  Trace(event, 0);
}

// EnsureRemoteSession calls this with the request lock already held, so that lock must be
// re-entrant.
void TDataSession::Connect() {
  std::lock_guard lock(request_lock_);
  if (connected_) return;
  abort_pending_ = false;
  request_started_ms_ = GetTicks();
  ServerSessionId = 0;
  OpenSocket(TRemoteTraceEvent::Connect);
  try {
    // The cipher context is built once per Connect and outlives Disconnect, so a reconnect goes on
    // with it. Login needs it even when frame encryption is off.
    encryption_.reset();
    const TMD5Digest digest = MD5DigestString(remote_encryption_password_);
    encryption_.emplace(engine_->CryptoInit(digest));
  } catch (...) {
    Disconnect();
    engine_->RaiseError(LEDRA_REMOTECONNECT, {.RemoteHost = GetRemoteHostName()});
  }
  // Covers only the connect exchange; the flag is cleared on return, before Login sends its first
  // frame.
  TFlagSetScope plain(plain_mode_);
  SendConnectParams();
}

void TDataSession::WriteClientIdentity() {
  // The process number follows the computer name without a separator: "PC1" and 420 give "PC1420".
  // A reconnect from the same process sends the same text.
  WriteRequestString(GetComputerNameStr() + std::to_string(GetProcessID()));
}

void TDataSession::SendConnectParams() {
  SetRequestCode(REQUEST_CONNECTPARAMS);
  BeginRequest();
  WriteRequestValue(kClientEngineVersion);
  WriteRequestValue(remote_encryption_);
  WriteClientIdentity();
  WriteRequestValue(GetThreadID());
  PackRequest();
  TransmitOrLose();
  ReceiveReply();
  if (GetReplyCode() != 0) {
    const TErrorCode code = GetReplyCode();
    Disconnect();
    engine_->RaiseError(code, {.RemoteHost = GetRemoteHostName()});
  }
  ServerSessionId = ReadReplyValue<std::int32_t>();
  ServerVersion = ReadReplyValue<std::int64_t>();
  // Older servers don't send this value, so it must not be read from their reply; ServerExtraValue
  // then keeps what it had.
  if (ServerVersion >= 42300) ServerExtraValue = ReadReplyValue<std::int32_t>();
  Reply().Skip();
}

void TDataSession::Reconnect() {
  std::lock_guard lock(request_lock_);
  // An abort chosen in the callback along with a refusal stays in force: later calls fail here
  // without asking again, until Connect clears it.
  if (abort_pending_) RaiseLost();
  bool keep_going = true;
  if (reconnect_callback_.Installed()) {
    reconnect_callback_.Function(reconnect_callback_.UserData, keep_going, abort_pending_);
  }
  if (!keep_going) RaiseLost();
  abort_pending_ = false;
  ReconnectSocket();
}

void TDataSession::ReconnectSocket() {
  std::lock_guard lock(request_lock_);
  // Drops the old socket but leaves logged_in_ set. If the open below fails, the next
  // EnsureRemoteSession therefore tries to resume the session instead of logging in anew.
  Disconnect();
  OpenSocket(TRemoteTraceEvent::Reconnect);
  TFlagSetScope plain(plain_mode_);
  SendReconnect();
}

void TDataSession::SendReconnect() {
  // The request being built waits for the reconnect, then goes out as it was.
  TRequestBuffer::TSaved saved = request_.Save();
  const TFrameHeader saved_header = request_header_;
  const TRequestCode saved_code = request_code_;
  SetRequestCode(REQUEST_RECONNECT);
  BeginRequest();
  WriteRequestValue(kClientEngineVersion);
  WriteRequestValue(ServerSessionId);
  WriteRequestValue(remote_encryption_);
  WriteClientIdentity();
  WriteRequestValue(GetThreadID());
  PackRequest();
  TransmitOrLose();
  ReceiveReply();
  // Restored before the reply code is checked, so the waiting request is also back in place when
  // the server refuses the reconnect.
  request_.Restore(std::move(saved));
  request_header_ = saved_header;
  request_code_ = saved_code;
  if (GetReplyCode() != 0) {
    const TErrorCode code = GetReplyCode();
    Disconnect();
    engine_->RaiseError(code, {.RemoteHost = GetRemoteHostName()});
  }
}

// Leaves logged_in_ alone: logged in but not connected is how EnsureRemoteSession recognises a
// lost connection. Only Logout ends the login.
void TDataSession::Disconnect() {
  if (connected_) {
    if (socket_) socket_->Close();
    Trace(TRemoteTraceEvent::Disconnect, 0);
    connected_ = false;
  }
  socket_.reset();
}

void TDataSession::CheckConnection(bool prompt) {
  if (connected_ && socket_ && socket_->IsConnected()) return;
  if (prompt) {
    Reconnect();
  } else {
    ReconnectSocket();
  }
}

void TDataSession::EnsureRemoteSession() {
  std::lock_guard lock(request_lock_);
  if (connected_ && logged_in_) return;
  // The resumed session needs neither a login nor its parameters again. A session that is
  // connected but not logged in passes on to Connect, which returns at once, and then to Login.
  if (logged_in_) return CheckConnection(true);
  Connect();
  Login();
  SendSessionParams();
}

void TDataSession::Login() {
  std::lock_guard lock(request_lock_);
  // Stored login data is tried once, and only if both texts are filled. If it is refused, the
  // callback supplies the two remaining attempts; without stored data it supplies all three.
  bool use_stored = !RemoteUser.empty() && !RemotePassword.empty();
  for (std::int32_t refusals = 0;;) {
    if (!use_stored) {
      // The callback edits copies, so declining leaves RemoteUser and RemotePassword as they were.
      std::string user = RemoteUser;
      std::string password = RemotePassword;
      if (!login_callback_.Installed() ||
          !login_callback_.Function(login_callback_.UserData, user, password)) {
        Disconnect();
        engine_->RaiseError(LEDRA_REMOTEINVLOGIN,
                            {.RemoteHost = GetRemoteHostName(), .UserName = user});
      }
      RemoteUser = user;
      RemotePassword = password;
    }
    use_stored = false;
    // Both names as short strings in a block of 8-byte steps, always encrypted.
    const std::size_t block_size =
        (RemoteUser.size() + RemotePassword.size() + 2 + 7) / 8 * 8;
    std::vector<std::uint8_t> block(block_size, 0);
    std::size_t at = 0;
    for (const std::string* text : {&RemoteUser, &RemotePassword}) {
      // A length must fit in one byte, so a longer text is cut to 255 characters.
      const std::size_t length = std::min<std::size_t>(text->size(), 255);
      block[at++] = static_cast<std::uint8_t>(length);
      std::copy_n(text->begin(), length, block.begin() + static_cast<std::ptrdiff_t>(at));
      at += length;
    }
    engine_->EncryptBuffer(*encryption_, block);
    SetRequestCode(REQUEST_LOGIN);
    BeginRequest();
    WriteRequestValue(static_cast<std::int32_t>(block_size));
    WriteRequestData(block);
    PackRequest();
    ExecuteRequest();
    const TErrorCode code = GetReplyCode();
    if (code == 0) {
      // Must come before StartPing, which does nothing for a session that is not logged in.
      logged_in_ = true;
      StartPing();
      return;
    }
    // Only refused login data is worth another attempt; another error code ends the login at once.
    if (code != LEDRA_REMOTEINVLOGIN) {
      Disconnect();
      engine_->RaiseError(code, {.RemoteHost = GetRemoteHostName(), .UserName = RemoteUser});
    }
    // Kept for the error message, as the refused data is cleared so that it is not offered to the
    // callback again.
    const std::string refused_user = RemoteUser;
    RemoteUser.clear();
    RemotePassword.clear();
    if (++refusals == kMaxLoginRefusals) {
      Disconnect();
      engine_->RaiseError(LEDRA_REMOTEINVLOGIN,
                          {.RemoteHost = GetRemoteHostName(), .UserName = refused_user});
    }
  }
}

void TDataSession::Logout() {
  if (!logged_in_) return;
  // Stopped before the request lock is taken, because a ping in progress needs that lock to
  // finish.
  StopPing();
  try {
    std::lock_guard lock(request_lock_);
    CheckConnection(true);
    SetRequestCode(REQUEST_LOGOUT);
    BeginRequest();
    PackRequest();
    // No reply is awaited. A frame that could not be sent goes out once more after a reconnect.
    bool sent = TransmitRequest();
    if (!sent) {
      Reconnect();
      sent = TransmitRequest();
    }
    if (sent) logged_in_ = false;
  } catch (...) {
    // The server forgets the session with its connection anyway.
  }
  // Cleared after a failure too, so the next request connects and logs in afresh instead of
  // resuming this session.
  logged_in_ = false;
  Disconnect();
  ShrinkBuffers();
}

void TDataSession::SendSessionParams() {
  std::lock_guard lock(request_lock_);
  SetRequestCode(REQUEST_SESSIONPARAMS);
  BeginRequest();
  // The server reads these values by position, so their order and widths are part of the protocol.
  WriteRequestValue(force_buffer_flush_);
  WriteRequestValue(strict_change_detection_);
  WriteRequestValue(lock_retry_count_);
  WriteRequestValue(lock_wait_time_);
  WriteRequestValue(static_cast<std::uint8_t>(lock_protocol_));
  WriteRequestValue(progress_steps_);
  PackRequest();
  ExecuteRequest();
  CheckReplyError();
}

// --- Pinging --------------------------------------------------------------------------------

void TDataSession::SetRemotePing(bool on) {
  if (on == remote_ping_) return;
  remote_ping_ = on;
  if (on) {
    StartPing();
  } else {
    StopPing();
  }
}

void TDataSession::SetRemotePingInterval(std::uint16_t seconds) {
  if (seconds == remote_ping_interval_) return;
  remote_ping_interval_ = seconds;
  // One ping thread per session: a running one is replaced.
  StopPing();
  // Starts nothing while pinging is off or the session is not logged in; the new interval is then
  // used by a later start.
  StartPing();
}

void TDataSession::StartPing() {
  if (!logged_in_ || !remote_ping_ || ping_thread_) return;
  ping_thread_ = std::make_unique<TPingThread>(*this);
  ping_timer_ = std::make_unique<TThreadTimer>();
  ping_timer_->SetOnTimer([this](TThreadTimer&) {
    // At most one ping waits. If the ping from second 60 is held up by a long request until second
    // 150, the tick at 120 is dropped and the one at 180 signals again.
    if (ping_pending_.exchange(true)) return;
    ping_thread_->Signal();
  });
  ping_timer_->SetInterval(std::int32_t{remote_ping_interval_} * 1000);
  ping_timer_->SetEnabled(true);
}

void TDataSession::StopPing() {
  // The timer goes first: its handler signals the thread.
  ping_timer_.reset();
  ping_thread_.reset();
  // A tick may have set this without its ping being sent. Left set, it would make the handler drop
  // each tick after the next StartPing.
  ping_pending_ = false;
}

void TDataSession::SendPing() {
  {
    std::lock_guard lock(request_lock_);
    TFlagSetScope quiet(pinging_);
    try {
      // Does not prompt, so the reconnect callback is not called from the ping thread.
      CheckConnection(false);
      SetRequestCode(REQUEST_PING);
      BeginRequest();
      PackRequest();
      if (!TransmitRequest()) {
        ReconnectSocket();
        // Sends the same ping frame, which SendReconnect saved and restored around its own
        // exchange.
        TransmitRequest();
      }
    } catch (...) {
      // A failed ping is noticed by the next request.
    }
    ShrinkBuffers();
  }
  // Reached after a failed ping as well, so that the next tick can signal again.
  ping_pending_ = false;
}

}  // namespace dbe
