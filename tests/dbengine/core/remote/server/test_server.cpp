/*
 * Answers a client's requests from a local engine session, over loopback sockets. The server's
 * thread accepts a connection and runs Serve on it, which reads a frame, counts it, lets Dispatch
 * fill the shared reply buffer, turns what a handler throws into an error reply and sends it.
 * Connect has to come first, because it creates or finds the session state; login then opens the
 * other requests. Session states belong to the server and not to the connection, so a later
 * connection can resume one by its id. Faults and counts are shared with the test's thread under a
 * mutex.
 */
#include "test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/remote/reply_reader.h"
#include "server_cursors.h"
#include "server_statements.h"
#include "server_frames.h"

namespace dbe {

// One client session of the server: a local session of the engine with its open directories.
struct TServerSessionState {
  TServerSessionState(TDataEngine& engine) : Engine(engine), Session(engine.CreateSession()) {}
  // Statements refer to the cursors and so go first. Both are cleared by hand because the members'
  // own destructors run after this body, when the session would already be freed.
  ~TServerSessionState() {
    Statements.Clear();
    Cursors.Clear();
    Engine.FreeSession(Session);
  }
  TServerSessionState(const TServerSessionState&) = delete;
  TServerSessionState& operator=(const TServerSessionState&) = delete;

  TDataEngine& Engine;
  TDataSession* Session;
  bool LoggedIn = false;
  bool Encrypted = false;
  std::map<std::uint32_t, TDataDirectory*> Directories;
  // Handles start at 1, which leaves 0 for the reverse lookup in Dispatch to mean that a directory
  // is not open.
  std::uint32_t NextHandle = 1;
  TServerCursors Cursors;
  TServerStatements Statements{Cursors};
};

namespace {

constexpr std::int64_t kServerVersion = 43000;
constexpr std::uint16_t kRecordFilterCallback = 1;
constexpr std::uint16_t kProgressCallback = 4;
constexpr std::uint16_t kLogCallback = 5;

// Whatever a request handler raises goes back as the reply's code and error context.
struct TReplyError {
  TErrorCode Code;
  TErrorNames Names;
};

[[noreturn]] void Refuse(TErrorCode code, std::string message = {}) {
  throw TReplyError{code, {.Message = std::move(message)}};
}

}  // namespace

// Serves one accepted connection until it closes, the server stops or the client logs out.
class TServerConnection {
 public:
  // The frame key comes from the MD5 digest of the configured password, or of the engine's default
  // when none is configured. The context is made even for a client that asks for plain frames,
  // because Login decrypts its block with it.
  TServerConnection(TTestServer& server, int fd)
      : server_(server), socket_(server.engine_, fd, server.stop_, server.deadline_) {
    const std::string& password = server.options_.EncryptionPassword.empty()
                                      ? server.engine_.DefaultRemoteEncryptionPassword
                                      : server.options_.EncryptionPassword;
    encryption_.emplace(server.engine_.CryptoInit(MD5DigestString(password)));
  }

  void Serve() {
    for (;;) {
      TFrameHeader header;
      const auto frame = socket_.ReadFrame(FrameEncryption(), header);
      // Without a frame the connection is over, but the session state stays in the server's map
      // for a reconnect.
      if (!frame) return;
      // Counting comes before the request is handled, so refused requests count too, as do pings
      // and logouts, which get no reply.
      server_.CountRequest(header.Code);
      if (header.Code == REQUEST_PING) continue;
      if (header.Code == REQUEST_LOGOUT) {
        if (state_ != nullptr) state_->LoggedIn = false;
        return;
      }
      TReplyReader request(server_.engine_, *frame, static_cast<std::int32_t>(frame->size()));
      // Handlers write straight into reply_, so it is started before the dispatch. One that fails
      // halfway leaves values behind, which WriteError drops by starting the buffer again.
      reply_.Begin();
      std::uint16_t code = 0;
      try {
        Dispatch(header.Code, request);
      } catch (const TReplyError& error) {
        code = WriteError(error.Code, error.Names);
      } catch (const ELEDRAEngineError& error) {
        code = WriteError(error.ErrorCode(),
                          {.UserName = error.ErrorUserName(),
                           .DatabaseName = error.ErrorDatabaseName(),
                           .TableName = error.ErrorTableName(),
                           .FieldName = error.ErrorFieldName(),
                           .IndexName = error.ErrorIndexName(),
                           .Message = error.ErrorMessage(),
                           .Line = error.ErrorLine(),
                           .Column = error.ErrorColumn()});
      } catch (const std::exception& error) {
        code = WriteError(LEDRA_REMOTEUNKNOWN, {.Message = error.what()});
      }
      // Taking the fault here uses it up with this one reply. FrameEncryption is asked while
      // plain_ still holds, so the connect reply goes out plain even when Connect has just turned
      // encryption on.
      if (!socket_.SendReply(code, reply_, FrameEncryption(), server_.TakeFault(header.Code))) {
        return;
      }
      // The connect exchange goes plain; the session's frames after it as it asked.
      plain_ = false;
    }
  }

 private:
  TCryptoContext* FrameEncryption() {
    return state_ != nullptr && state_->Encrypted && !plain_ ? &*encryption_ : nullptr;
  }

  std::uint16_t WriteError(TErrorCode code, const TErrorNames& names) {
    reply_.Begin();
    // Empty names are written too, so an error reply has the same layout whatever failed: eight
    // strings, then line and column.
    for (const std::string* name :
         {&names.UserName, &names.DatabaseName, &names.TableName, &names.FieldName,
          &names.IndexName, &names.Message, &names.ProcedureName, &names.EventName}) {
      reply_.WriteString(*name);
    }
    reply_.WriteValue(names.Line);
    reply_.WriteValue(names.Column);
    return code;
  }

  // The gate for requests that need a login. After it has returned, state_ is not null, which is
  // why callers go on to use state_ directly.
  TServerSessionState& LoggedInState() {
    if (state_ == nullptr || !state_->LoggedIn) Refuse(LEDRA_REMOTEINVLOGIN);
    return *state_;
  }

  TDataDirectory& Directory(TReplyReader& request) {
    const auto handle = request.ReadValue<std::uint32_t>();
    const auto found = LoggedInState().Directories.find(handle);
    if (found == state_->Directories.end()) Refuse(LEDRA_REMOTEUNKNOWN, "no such database");
    return *found->second;
  }

  std::vector<std::string> ReadNames(TReplyReader& request) {
    const auto count = request.ReadValue<std::int32_t>();
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < count; ++i) names.push_back(request.ReadString());
    return names;
  }

  // Progress and log lines of backup and restore reach the client as callbacks at once.
  void SendCallback(std::uint16_t kind, const std::function<void(TRequestBuffer&)>& write) {
    // A callback goes out while a request is still being served, so it has its own buffer and
    // leaves the half-written reply_ alone. It passes no fault, which keeps a fault set by a test
    // for the request's final reply.
    TRequestBuffer callback;
    callback.Begin();
    callback.WriteValue(kind);
    write(callback);
    socket_.SendReply(LEDRA_REMOTECALLBACK, callback, FrameEncryption(), TReplyFault::kNone);
  }

  // A callback the client answers: the answer's frame (REQUEST_CALLBACKRESPONSE) is read before
  // the request being served goes on.
  std::vector<std::uint8_t> AskClient(std::uint16_t kind,
                                      const std::function<void(TRequestBuffer&)>& write) {
    SendCallback(kind, write);
    TFrameHeader header;
    auto frame = socket_.ReadFrame(FrameEncryption(), header);
    if (frame) server_.CountRequest(header.Code);
    // The answer has to be the very next frame. A closed connection or a frame with another code
    // raises an error instead of leaving the request without an answer.
    if (!frame || header.Code != REQUEST_CALLBACKRESPONSE) {
      throw std::runtime_error("no answer to a server callback");
    }
    return std::move(*frame);
  }

  bool AskRecordFilter(std::span<const std::uint8_t> record, std::int32_t record_number) {
    std::vector<std::uint8_t> answer =
        AskClient(kRecordFilterCallback, [&](TRequestBuffer& out) {
          out.WriteData(record);
          out.WriteValue(record_number);
        });
    TReplyReader reader(server_.engine_, answer, static_cast<std::int32_t>(answer.size()));
    return reader.ReadValue<bool>();
  }

  // A flag that is off clears both the object and the function. Backup and restore call this
  // before the work with the client's flags and after it with both off, because the directory
  // belongs to the session and can outlive this connection, whose address it was given.
  void InstallDirectoryCallbacks(TDataDirectory& directory, bool progress, bool log) {
    directory.SetProgressCallback(progress ? this : nullptr,
                                  progress ? &TServerConnection::OnProgress : nullptr);
    directory.SetLogCallback(log ? this : nullptr, log ? &TServerConnection::OnLog : nullptr);
  }
  static void OnProgress(void* self, const std::string& text, std::int32_t percent) {
    static_cast<TServerConnection*>(self)->SendCallback(kProgressCallback,
                                                        [&](TRequestBuffer& out) {
                                                          out.WriteString(text);
                                                          out.WriteValue(percent);
                                                        });
  }
  static void OnLog(void* self, const std::string& text) {
    static_cast<TServerConnection*>(self)->SendCallback(
        kLogCallback, [&](TRequestBuffer& out) { out.WriteString(text); });
  }

  // Both forms share one layout except for the session id, which a reconnect sends right after the
  // version. The refusals come before state_ is set, so a refused connect leaves no new session
  // behind.
  void Connect(TReplyReader& request, bool resume) {
    if (request.ReadValue<std::int64_t>() != kClientEngineVersion) Refuse(LEDRA_REMOTEVERSION);
    std::int32_t id = 0;
    if (resume) id = request.ReadValue<std::int32_t>();
    const bool encrypted = request.ReadValue<bool>();
    request.ReadString();  // the client's identity
    request.ReadValue<std::uint32_t>();
    if (server_.options_.RequireEncryption && !encrypted) Refuse(LEDRA_REMOTEENCRYPTREQ);
    if (resume) {
      const auto found = server_.sessions_.find(id);
      if (found == server_.sessions_.end()) Refuse(LEDRA_REMOTEUNKNOWN, "no such session");
      // A resumed session keeps its login flag, directories and cursors, and its reply carries no
      // values.
      state_ = found->second.get();
    } else {
      id = server_.next_session_id_++;
      auto state = std::make_unique<TServerSessionState>(server_.engine_);
      // Statement results go to the served folder, never to the process's current folder.
      state->Session->SetPrivateDirectory(server_.options_.Folder);
      // The raw pointer is taken before the move; it stays valid because the map takes over the
      // same object.
      state_ = state.get();
      server_.sessions_[id] = std::move(state);
      reply_.WriteValue(id);
      reply_.WriteValue(kServerVersion);
      reply_.WriteValue(std::int32_t{0});
      reply_.WriteString("Quillvane test server");
    }
    state_->Encrypted = encrypted;
    // These handlers capture this connection, so a resumed session needs them set anew: the ones
    // it kept point to the connection that has ended.
    state_->Cursors.AskRecordFilter = [this](std::span<const std::uint8_t> record,
                                             std::int32_t record_number) {
      return AskRecordFilter(record, record_number);
    };
    state_->Cursors.SendCallback = [this](std::uint16_t kind,
                                          const TServerCursors::TCallbackWriter& write) {
      SendCallback(kind, write);
    };
    state_->Cursors.AskClient = [this](std::uint16_t kind,
                                       const TServerCursors::TCallbackWriter& write) {
      return AskClient(kind, write);
    };
  }

  void Login(TReplyReader& request) {
    if (state_ == nullptr) Refuse(LEDRA_REMOTEINVLOGIN);
    // The size travels beside the block and has to agree with it; it must also be a multiple of 8,
    // so 16 bytes pass and 12 are refused before any decrypting.
    const auto size = request.ReadValue<std::int32_t>();
    std::vector<std::uint8_t> block = request.ReadBytes();
    if (size != static_cast<std::int32_t>(block.size()) || size % 8 != 0) {
      Refuse(LEDRA_REMOTEINVLOGIN);
    }
    server_.engine_.DecryptBuffer(*encryption_, block);
    std::size_t at = 0;
    // Each string is a length byte and then its text. For user and secret, the length at 0 is 4,
    // so at moves to 5; the length there is 6 and at ends on 12. Bytes after that, as in a block
    // of 16, are not looked at. The test for at comes first so that block[at] is not read past the
    // end.
    auto short_string = [&]() {
      if (at >= block.size() || at + 1 + block[at] > block.size()) Refuse(LEDRA_REMOTEINVLOGIN);
      std::string text(block.begin() + static_cast<std::ptrdiff_t>(at + 1),
                       block.begin() + static_cast<std::ptrdiff_t>(at + 1 + block[at]));
      at += 1 + block[at];
      return text;
    };
    const std::string user = short_string();
    const std::string password = short_string();
    const auto found = server_.options_.Users.find(user);
    if (found == server_.options_.Users.end() || found->second != password) {
      throw TReplyError{LEDRA_REMOTEINVLOGIN, {.UserName = user}};
    }
    state_->LoggedIn = true;
  }

  void SessionParams(TReplyReader& request) {
    TDataSession& session = *LoggedInState().Session;
    session.SetForceBufferFlush(request.ReadValue<bool>());
    session.SetStrictChangeDetection(request.ReadValue<bool>());
    session.SetLockRetryCount(request.ReadValue<std::uint8_t>());
    session.SetLockWaitTime(request.ReadValue<std::uint16_t>());
    session.SetLockProtocol(static_cast<TLockProtocol>(request.ReadValue<std::uint8_t>()));
    session.SetProgressSteps(request.ReadValue<std::uint16_t>());
  }

  void OpenDatabase(TReplyReader& request) {
    TServerSessionState& state = LoggedInState();
    const std::string name = request.ReadString();
    const std::uint8_t option = request.BytesLeft() > 0 ? request.ReadValue<std::uint8_t>() : 0;
    // Canned statement results live in the session's private folder.
    const bool results = name == "Remote_Query";
    if (name != server_.options_.DatabaseName && !results) {
      throw TReplyError{LEDRA_REMOTEUNKNOWN, {.DatabaseName = name, .Message = "no database"}};
    }
    TDataDirectory* directory = state.Session->OpenDirectory(
        name, results ? state.Session->GetPrivateDirectory() : server_.options_.Folder, option,
        false, true);
    // Handles only grow, so a closed handle is not given out again, and opening one name twice
    // gives two handles.
    const std::uint32_t handle = state.NextHandle++;
    state.Directories[handle] = directory;
    reply_.WriteValue(handle);
    reply_.WriteValue(directory->ReadOnly);
  }

  void Dispatch(TRequestCode code, TReplyReader& request) {
    switch (code) {
      case REQUEST_CONNECTPARAMS:
        return Connect(request, false);
      case REQUEST_RECONNECT:
        return Connect(request, true);
      case REQUEST_LOGIN:
        return Login(request);
      case REQUEST_SESSIONPARAMS:
        return SessionParams(request);
      case REQUEST_OPENDATADIR:
        return OpenDatabase(request);
      case REQUEST_CLOSEDATADIR: {
        const auto handle = request.ReadValue<std::uint32_t>();
        const auto found = LoggedInState().Directories.find(handle);
        // An unknown handle is no error here, unlike in Directory: closing twice just gets an
        // empty reply.
        if (found == state_->Directories.end()) return;
        // The directory is closed before the erase, which would invalidate found.
        state_->Session->CloseDirectory(found->second, false);
        state_->Directories.erase(found);
        return;
      }
      case REQUEST_ADDPASSWORD:
        return LoggedInState().Session->AddPassword(request.ReadString());
      case REQUEST_DELPASSWORD:
        return LoggedInState().Session->RemovePassword(request.ReadString());
      case REQUEST_DELALLPASSWORDS:
        return LoggedInState().Session->RemoveAllPasswords();
      case REQUEST_GETTABLENAMES: {
        std::vector<std::string> names;
        Directory(request).GetTableNames(names);
        reply_.WriteValue(static_cast<std::int32_t>(names.size()));
        for (const std::string& name : names) reply_.WriteString(name);
        return;
      }
      case REQUEST_TABLEEXISTS: {
        TDataDirectory& directory = Directory(request);
        reply_.WriteValue(directory.TableExists(request.ReadString(), false, false));
        return;
      }
      case REQUEST_STARTTRANS: {
        TDataDirectory& directory = Directory(request);
        directory.StartTransaction(false, ReadNames(request));
        return;
      }
      case REQUEST_COMMITTRANS: {
        TDataDirectory& directory = Directory(request);
        // The request has the two flags in the opposite order to CommitTransaction's arguments.
        // Reading this one in its own statement fixes the order, which C++ leaves open between
        // arguments of one call.
        const bool end = request.ReadValue<bool>();
        directory.CommitTransaction(request.ReadValue<bool>(), end, false);
        return;
      }
      case REQUEST_ROLLBACKTRANS:
        return Directory(request).RollbackTransaction(false);
      case REQUEST_BACKUP: {
        TDataDirectory& directory = Directory(request);
        const std::string file = request.ReadString();
        const std::string description = request.ReadString();
        const auto level = request.ReadValue<std::uint8_t>();
        const std::vector<std::string> names = ReadNames(request);
        const bool progress = request.ReadValue<bool>();
        const bool log = request.ReadValue<bool>();
        InstallDirectoryCallbacks(directory, progress, log);
        const bool done = directory.Backup(file, description, names, level, false, false);
        InstallDirectoryCallbacks(directory, false, false);
        reply_.WriteValue(std::int32_t{done ? 1 : 0});
        return;
      }
      case REQUEST_BACKUPINFO: {
        TDataDirectory& directory = Directory(request);
        std::string description;
        double date_time = 0;
        std::vector<std::string> names;
        const bool done =
            directory.GetBackupInfo(request.ReadString(), description, date_time, names);
        reply_.WriteValue(std::int32_t{done ? 1 : 0});
        // Without backup info the reply ends after the 0, with no description, date or names.
        if (!done) return;
        reply_.WriteString(description);
        reply_.WriteValue(date_time);
        reply_.WriteValue(static_cast<std::int32_t>(names.size()));
        for (const std::string& name : names) reply_.WriteString(name);
        return;
      }
      case REQUEST_RESTORE: {
        TDataDirectory& directory = Directory(request);
        const std::string file = request.ReadString();
        const std::vector<std::string> names = ReadNames(request);
        const bool progress = request.ReadValue<bool>();
        const bool log = request.ReadValue<bool>();
        InstallDirectoryCallbacks(directory, progress, log);
        const bool done = directory.Restore(file, names, false, false);
        InstallDirectoryCallbacks(directory, false, false);
        reply_.WriteValue(std::int32_t{done ? 1 : 0});
        return;
      }
      default: {
        const auto directory = [this](std::uint32_t handle) -> TDataDirectory& {
          const auto found = LoggedInState().Directories.find(handle);
          if (found == state_->Directories.end()) Refuse(LEDRA_REMOTEUNKNOWN, "no such database");
          return *found->second;
        };
        // Cursors come first and statements second; each returns false for a code it does not
        // serve, and only when both have does the request fail.
        if (LoggedInState().Cursors.Serve(code, request, reply_, directory)) return;
        const auto directory_handle = [this](const TDataDirectory& wanted) -> std::uint32_t {
          // The map is keyed by handle, so finding one by its directory means a walk through it;
          // of two handles for one directory the lower is returned.
          for (const auto& [handle, open] : state_->Directories) {
            if (open == &wanted) return handle;
          }
          return 0;
        };
        if (state_->Statements.Serve(code, request, reply_, directory, directory_handle)) return;
        Refuse(LEDRA_REMOTEUNKNOWN, "request " + std::to_string(code) + " is not served");
      }
    }
  }

  TTestServer& server_;
  TServerSocket socket_;
  std::optional<TCryptoContext> encryption_;
  // Owned by the server's map; null until a connect has succeeded.
  TServerSessionState* state_ = nullptr;
  bool plain_ = true;  // until the connect or reconnect exchange is answered
  TRequestBuffer reply_;
};

TTestServer::TTestServer(TDataEngine& engine, TTestServerOptions options)
    : engine_(engine),
      options_(std::move(options)),
      deadline_(std::chrono::steady_clock::now() + options_.Lifetime) {
  // Listening starts before the thread does, so a socket error reaches the caller and Port is
  // right as soon as the constructor returns.
  Listen();
  thread_ = std::thread([this] { Run(); });
}

// The thread has to be joined before the sessions go, as it uses them without a lock. Their
// destructors call the engine, so the engine must outlive the server.
TTestServer::~TTestServer() {
  StopThread();
  sessions_.clear();
}

void TTestServer::StopThread() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void TTestServer::Listen() {
  os::FileDescriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.IsOpen()) throw std::system_error(errno, std::generic_category(), "socket");
  // Lets Restart bind the same port while connections of the old listener are still winding down.
  const int on = 1;
  ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // port_ is 0 the first time, which lets the system pick a free port; getsockname then tells
  // which one, and a later Listen asks for that same number.
  address.sin_port = htons(static_cast<std::uint16_t>(port_));
  if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd.Get(), 4) != 0) {
    throw std::system_error(errno, std::generic_category(), "bind");
  }
  socklen_t length = sizeof(address);
  ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  listener_ = std::move(fd);
}

void TTestServer::Run() {
  // The deadline is set once in the constructor, so a restart does not extend it.
  while (!stop_ && std::chrono::steady_clock::now() < deadline_) {
    pollfd entry{listener_.Get(), POLLIN, 0};
    // The 50 ms limit makes the loop look at stop_ and the deadline even when no client comes.
    if (::poll(&entry, 1, 50) <= 0) continue;
    os::FileDescriptor client(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client.IsOpen()) continue;
    TServerConnection connection(*this, client.Get());
    connection.Serve();
  }
}

// The thread is joined first because it polls the listener. stop_ has to be false again before the
// new thread starts, or Run would return at once.
void TTestServer::Restart() {
  StopThread();
  listener_.Close();
  stop_ = false;
  Listen();
  thread_ = std::thread([this] { Run(); });
}

void TTestServer::RestartForgettingSessions() {
  StopThread();
  // The id counter is not reset, so an id from before is not given to a new session and a
  // reconnect with it is refused.
  sessions_.clear();
  listener_.Close();
  stop_ = false;
  Listen();
  thread_ = std::thread([this] { Run(); });
}

void TTestServer::SetFault(TRequestCode code, TReplyFault fault) {
  std::lock_guard lock(mutex_);
  faults_[code] = fault;
}

TReplyFault TTestServer::TakeFault(TRequestCode code) {
  std::lock_guard lock(mutex_);
  const auto found = faults_.find(code);
  if (found == faults_.end()) return TReplyFault::kNone;
  const TReplyFault fault = found->second;
  faults_.erase(found);
  return fault;
}

void TTestServer::CountRequest(TRequestCode code) {
  std::lock_guard lock(mutex_);
  ++counts_[code];
}

std::int32_t TTestServer::RequestCount(TRequestCode code) const {
  std::lock_guard lock(mutex_);
  const auto found = counts_.find(code);
  return found == counts_.end() ? 0 : found->second;
}

}  // namespace dbe
