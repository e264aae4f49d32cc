// One user's context inside the engine: lock settings, the private folder for temporary tables,
// the passwords known for encrypted tables and the open database directories. Created and freed
// only through TDataEngine::CreateSession / FreeSession. A remote session sends every request to a
// database server over one connection (its frames, login, pings and reconnects are defined in
// data_session_remote*.cpp).
// Local-session operations take no lock; a session is used from one thread at a time. Remote
// requests are built, sent and answered under the request lock, which the ping thread shares.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/core/base/critical_section.h"
#include "dbengine/core/base/error_context.h"
#include "dbengine/core/base/md5.h"
#include "dbengine/core/engine/component_attachment.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_password.h"
#include "dbengine/core/engine/engine_hooks.h"
#include "dbengine/core/engine/remote_callbacks.h"
#include "dbengine/core/remote/frame_header.h"
#include "dbengine/core/remote/reply_reader.h"
#include "dbengine/core/remote/request_buffer.h"

namespace dbe {

class TDataEngine;
class TDataSocket;
class TPingThread;
class TThreadTimer;

// When a record being edited is locked.
enum TLockProtocol : std::uint8_t { lpPessimistic = 0, lpOptimistic = 1 };

// Asked when an encrypted table has no matching password; true when the caller should look
// again (the callback may have added passwords).
using TPasswordCallback = bool(void* user_data);
// A database server's answers for its sessions: the folder of a database name (left unchanged
// when the name is unknown), the user's rights on a database, and whether those rights allow a
// kind of statement (the callback raises the refusal itself).
using TDatabaseDirectoryCallback = void(void* user_data, const std::string& database_name,
                                        std::string& folder);
using TDatabaseRightsCallback = void(void* user_data, const std::string& database_name,
                                     std::uint32_t& rights);
using TRightCheckCallback = void(void* user_data, TDataDirectory& directory,
                                 std::uint8_t right_kind);

class TDataSession {
 public:
  explicit TDataSession(TDataEngine& engine);
  // Frees the directories first: their tables may borrow the passwords' cipher contexts.
  ~TDataSession();
  TDataSession(const TDataSession&) = delete;
  TDataSession& operator=(const TDataSession&) = delete;

  TDataEngine& DataEngine() const { return *engine_; }

  // The component's session name, "_" and a number.
  std::string Name;
  // The component layer's wrapper of this session (hooks make it); freed first on destruction.
  std::unique_ptr<TComponentAttachment> ComponentAttachment;

  // --- Settings: each setter stores only a changed value ------------------------------------
  std::uint16_t ProgressSteps() const { return progress_steps_; }
  bool ForceBufferFlush() const { return force_buffer_flush_; }
  bool StrictChangeDetection() const { return strict_change_detection_; }
  std::uint8_t LockRetryCount() const { return lock_retry_count_; }
  std::uint16_t LockWaitTime() const { return lock_wait_time_; }
  TLockProtocol LockProtocol() const { return lock_protocol_; }
  void SetProgressSteps(std::uint16_t steps);
  void SetForceBufferFlush(bool on);
  void SetStrictChangeDetection(bool on);
  void SetLockRetryCount(std::uint8_t count);
  void SetLockWaitTime(std::uint16_t wait_ms);
  void SetLockProtocol(TLockProtocol protocol);
  // The auto-increment value the session's last append stored (read by LASTAUTOINC).
  std::int32_t LastAutoInc = 0;
  // The percentage between two progress reports: 100 / ProgressSteps, 100 for 0 steps.
  std::int32_t GetProgressStepPercent() const;

  // --- Private directory ---------------------------------------------------------------------
  // The stored value: the temporary folder at construction, or what was set.
  const std::string& PrivateDir() const { return private_dir_; }
  // Empty text clears it; else the text trimmed, with a trailing delimiter.
  void SetPrivateDirectory(const std::string& path);
  // PrivateDir, or the current directory with a trailing delimiter while PrivateDir is empty.
  std::string GetPrivateDirectory() const;

  // --- Database directories ------------------------------------------------------------------
  // Finds the directory of the path (and, with match_by_name, of the name) or creates it, and
  // adds one reference. The session owns it; close it with CloseDirectory.
  TDataDirectory* OpenDirectory(const std::string& database_name, const std::string& path,
                                std::uint8_t open_option, bool server_side, bool match_by_name);
  // Drops one reference; frees the directory at the last one. The private folder's directory,
  // left unused, is parked instead: every canned result table goes there, and the next open
  // takes it back without opening and reading the lock file again. Parked, it holds no lock
  // and no table, as a freed one; it is freed when its lock file leaves the folder, the private
  // folder changes, or the directories are freed.
  void CloseDirectory(TDataDirectory* directory, bool keep_on_server);
  void FreeDirectories();
  const std::vector<std::unique_ptr<TDataDirectory>>& Directories() const { return directories_; }

  // --- Passwords (compared case-sensitively) -------------------------------------------------
  // Nothing for the empty text or one already in force; a removed password of the text comes
  // back into force; else a new one.
  void AddPassword(const std::string& text);
  // The first password of the text leaves force (it stays alive until the session goes).
  void RemovePassword(const std::string& text);
  // From the last to the first.
  void RemoveAllPasswords();
  bool PasswordExists(const std::string& text) const;
  TDataPassword* FindPassword(const std::string& text) const;
  // The first password in force that opens the 16-byte check value.
  TDataPassword* FindPasswordByDigest(const TMD5Digest& check_value) const;
  void FreeRemovedPasswords();
  const std::vector<std::unique_ptr<TDataPassword>>& Passwords() const { return passwords_; }
  const std::vector<std::unique_ptr<TDataPassword>>& RemovedPasswords() const {
    return removed_passwords_;
  }

  // --- Callbacks -----------------------------------------------------------------------------
  void SetPasswordCallback(void* user_data, TPasswordCallback* callback);
  // The callback's result; false without a callback.
  bool CallPasswordCallback();
  // Installed by a database server; each Get or Check does nothing without its callback.
  void SetDatabaseDirectoryCallback(void* user_data, TDatabaseDirectoryCallback* callback);
  void SetDatabaseRightsCallback(void* user_data, TDatabaseRightsCallback* callback);
  void SetRightCheckCallback(void* user_data, TRightCheckCallback* callback);
  void GetDatabaseDirectory(const std::string& database_name, std::string& folder);
  void GetDatabaseRights(const std::string& database_name, std::uint32_t& rights);
  // right_kind: 0 read (SELECT, EXPORT) up to 10 restore; a refused right raises.
  void CheckDatabaseRight(TDataDirectory& directory, std::uint8_t right_kind);

  // --- Local-call mark -----------------------------------------------------------------------
  bool LocalCall() const { return local_call_; }
  // On a change: setting saves the password callback aside, clearing restores the saved one.
  void SetLocalCall(bool on);
  // The engine runs as a server and this is not a local call; never in this system.
  bool IsServerSession() const;

  // --- Remote connection ---------------------------------------------------------------------
  bool IsRemote() const { return is_remote_; }
  // Stored only while not connected, as are the encryption settings.
  void SetRemote(bool on);
  void SetRemoteEncryption(bool on);
  void SetRemoteEncryptionPassword(const std::string& password);
  bool RemoteEncryption() const { return remote_encryption_; }
  // The engine's DefaultRemoteEncryptionPassword until set.
  const std::string& RemoteEncryptionPassword() const { return remote_encryption_password_; }
  bool Connected() const { return connected_; }
  bool LoggedIn() const { return logged_in_; }
  // Compression level 0-9 of request payloads.
  std::uint8_t RemoteCompression = 0;
  std::string RemoteHost;
  std::string RemoteAddress = "127.0.0.1";
  std::int32_t RemotePort = 12005;
  std::string RemoteService;
  std::string RemoteUser;
  std::string RemotePassword;
  // Seconds to wait for reply data (also the bound of a connect).
  std::uint16_t RemoteTimeout = 300;
  bool RemoteTrace = false;
  // Handed out by the server at connect, sent back at reconnect.
  std::int32_t ServerSessionId = 0;
  // The server's engine version number (4.30 is 43000) and the value servers of 4.23 and later
  // send at connect.
  std::int64_t ServerVersion = 0;
  std::int32_t ServerExtraValue = 0;
  // RemoteHost, or RemoteAddress when RemoteHost is empty; empty for a local session.
  std::string GetRemoteHostName() const;
  // Opens the connection and exchanges the connect parameters; nothing when connected. 11280
  // when the server cannot be reached; the server's code when it refuses.
  void Connect();
  // Logs in with RemoteUser and RemotePassword, then with what the login callback gives; 11287
  // after the third refusal or without login data. Starts pinging when RemotePing is set.
  void Login();
  // Logs out and disconnects; errors are not passed on.
  void Logout();
  // Closes the socket; nothing when not connected.
  void Disconnect();
  // Asks the reconnect callback, then ReconnectSocket; a refused or abandoned reconnect raises
  // 11280.
  void Reconnect();
  // Opens the socket again and resumes the session under ServerSessionId.
  void ReconnectSocket();
  // Sends the six lock and flush settings.
  void SendSessionParams();
  // The start of every request: nothing while connected; a lost connection of a logged-in
  // session is re-established (asking the reconnect callback); otherwise Connect, Login and
  // SendSessionParams.
  void EnsureRemoteSession();
  bool RemotePing() const { return remote_ping_; }
  void SetRemotePing(bool on);
  std::uint16_t RemotePingInterval() const { return remote_ping_interval_; }
  void SetRemotePingInterval(std::uint16_t seconds);
  // Sends one ping (the ping thread's work): the request lock, the connection checked without
  // asking, REQUEST_PING without a reply, one reconnect and resend when sending fails.
  void SendPing();

  // --- Building and reading messages (between Lock and Unlock) -------------------------------
  void Lock();
  // Shrinks both buffers back to one step and leaves the request lock.
  void Unlock();
  // Nothing when connected; else a reconnect (asking the reconnect callback when prompt).
  void CheckConnection(bool prompt);
  void SetRequestCode(TRequestCode code) { request_code_ = code; }
  TRequestCode GetRequestCode() const { return request_code_; }
  void BeginRequest() { request_.Begin(); }
  std::int32_t WriteRequestData(std::span<const std::uint8_t> bytes) {
    return request_.WriteData(bytes);
  }
  std::int32_t WriteRequestString(std::string_view text) { return request_.WriteString(text); }
  template <typename Value>
  void WriteRequestValue(Value value) {
    request_.WriteValue(value);
  }
  // Compresses, heads and encrypts the request frame.
  void PackRequest();
  // Sends the packed frame and receives the reply, answering the server's password and
  // procedure-progress callbacks. A frame that could not be sent is sent once more after a
  // reconnect; a request that went out is never sent twice, so a lost reply is 11276.
  void ExecuteRequest();
  // The values of the last reply, each read bounded by the frame end (15002 past it).
  TReplyReader& Reply();
  std::int32_t ReadReplyData(std::span<std::uint8_t> destination) {
    return Reply().ReadData(destination);
  }
  std::string ReadReplyString() { return Reply().ReadString(); }
  template <typename Value>
  Value ReadReplyValue() {
    return Reply().template ReadValue<Value>();
  }
  std::uint16_t GetReplyCode() const { return reply_header_.Code; }
  // The whole last reply: header and payload up to its end.
  std::span<const std::uint8_t> ReplyFrame() const {
    return std::span(reply_).first(static_cast<std::size_t>(reply_end_));
  }
  // RaiseReplyError when the reply's code is not 0.
  void CheckReplyError();
  // Reads the reply's error context and raises its code with the host name.
  [[noreturn]] void RaiseReplyError();
  // The names of an error context as the reply carries them (eight texts, then from 4.09 the
  // line and column), with the host name.
  TErrorNames ReadReplyErrorNames();
  // Receives the next reply, answering the password (kind 0) and procedure-progress (kind 7)
  // callbacks itself. A reply of code 11284 that it returns is a callback of another kind:
  // CallbackKind names it and the reply's values follow.
  void ReceiveReply();
  std::uint16_t CallbackKind() const { return callback_kind_; }
  // Sends REQUEST_CALLBACKRESPONSE with the values written by write_answer, then receives the
  // next reply.
  template <typename WriteAnswer>
  void SendCallbackResponse(WriteAnswer write_answer) {
    SetRequestCode(REQUEST_CALLBACKRESPONSE);
    BeginRequest();
    write_answer(*this);
    PackRequest();
    TransmitOrLose();
    ReceiveReply();
  }

  // --- Remote callbacks (nullptr removes one) ------------------------------------------------
  void SetLoginCallback(void* user_data, TRemoteLoginCallback* callback);
  void SetTimeoutCallback(void* user_data, TRemoteTimeoutCallback* callback);
  void SetSendProgressCallback(void* user_data, TRemoteProgressCallback* callback);
  void SetReceiveProgressCallback(void* user_data, TRemoteProgressCallback* callback);
  void SetTraceCallback(void* user_data, TRemoteTraceCallback* callback);
  void SetReconnectCallback(void* user_data, TRemoteReconnectCallback* callback);
  void SetProcedureProgressCallback(void* user_data, TProcedureProgressCallback* callback);

 private:
  template <typename Value>
  void StoreSetting(Value& setting, Value value);
  // A directory or password request of this session, answered and checked.
  template <typename WriteItems>
  void SessionRequest(TRequestCode code, WriteItems write_items);

  // Remote protocol steps (data_session_remote*.cpp).
  void OpenSocket(TRemoteTraceEvent event);
  void SendConnectParams();
  void SendReconnect();
  void WriteClientIdentity();
  bool TransmitRequest();
  // TransmitRequest, or disconnect and 11276.
  void TransmitOrLose();
  // 1 complete, 0 time-out, 2 failure.
  int ReceiveMessage();
  void UnpackReply();
  // Reads exactly the buffer's bytes, each piece after a wait of RemoteTimeout; 1, 0 or 2 as
  // ReceiveMessage.
  int ReceiveExactly(std::span<std::uint8_t> buffer, bool report_progress, std::int32_t total);
  [[noreturn]] void RaiseLost();
  void Trace(TRemoteTraceEvent event, std::uint32_t duration_ms);
  void ReportProgress(bool sending, std::int32_t bytes, std::int32_t total,
                      std::int32_t& last_percent);
  void StartPing();
  void StopPing();
  TCryptoContext* FrameEncryption();
  // Both buffers back to one step.
  void ShrinkBuffers();
  std::unique_ptr<TDataPassword> TakeRemovedPassword(const std::string& text);
  // The parked directory when it is the one of the path and name, still has its lock file,
  // and is taken back; else nothing.
  std::unique_ptr<TDataDirectory> TakeParkedDirectory(const std::string& path,
                                                      const std::string& database_name);
  bool MayPark(const TDataDirectory& directory) const;

  TDataEngine* engine_;
  std::vector<std::unique_ptr<TDataDirectory>> directories_;
  std::unique_ptr<TDataDirectory> parked_directory_;  // the private folder's, unused
  std::string private_dir_;
  std::uint16_t progress_steps_ = 20;
  std::vector<std::unique_ptr<TDataPassword>> passwords_;
  std::vector<std::unique_ptr<TDataPassword>> removed_passwords_;
  bool force_buffer_flush_ = false;
  bool strict_change_detection_ = false;
  std::uint8_t lock_retry_count_ = 15;
  std::uint16_t lock_wait_time_ = 100;
  TLockProtocol lock_protocol_ = lpPessimistic;
  bool is_remote_ = false;
  bool local_call_ = false;
  // Serialises the requests of a remote session.
  TCriticalSection request_lock_;

  bool remote_encryption_ = false;
  std::string remote_encryption_password_;
  bool connected_ = false;
  bool logged_in_ = false;
  bool abort_pending_ = false;
  bool remote_ping_ = false;
  std::uint16_t remote_ping_interval_ = 60;
  std::atomic<bool> ping_pending_{false};
  bool pinging_ = false;  // a ping is being sent: no progress reports
  std::uint16_t callback_kind_ = 0;
  // While set, frames go unencrypted (the connect and reconnect exchanges).
  bool plain_mode_ = false;
  std::unique_ptr<TThreadTimer> ping_timer_;
  std::unique_ptr<TPingThread> ping_thread_;
  std::unique_ptr<TDataSocket> socket_;
  std::optional<TCryptoContext> encryption_;
  TRequestCode request_code_ = 0;
  TRequestBuffer request_;
  TFrameHeader request_header_;
  std::vector<std::uint8_t> reply_;
  std::int32_t reply_end_ = kFrameHeaderSize;
  TFrameHeader reply_header_;
  std::optional<TReplyReader> reply_reader_;
  std::uint32_t request_started_ms_ = 0;

  THook<TRemoteLoginCallback> login_callback_;
  THook<TRemoteTimeoutCallback> timeout_callback_;
  THook<TRemoteProgressCallback> send_progress_callback_;
  THook<TRemoteProgressCallback> receive_progress_callback_;
  THook<TRemoteTraceCallback> trace_callback_;
  THook<TRemoteReconnectCallback> reconnect_callback_;
  THook<TProcedureProgressCallback> procedure_progress_callback_;

  THook<TPasswordCallback> password_callback_;
  THook<TDatabaseDirectoryCallback> database_directory_callback_;
  THook<TDatabaseRightsCallback> database_rights_callback_;
  THook<TRightCheckCallback> right_check_callback_;
  THook<TPasswordCallback> saved_password_callback_;
};

}  // namespace dbe
