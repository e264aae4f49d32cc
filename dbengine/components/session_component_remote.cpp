// The remote start and stop of the session component: the connection settings go to the engine
// session, which connects, logs in (asking the login event) and sends the session's settings;
// stopping logs out. The remote events reach the engine session through thunks.
#include "dbengine/components/session_component.h"

namespace dbc {
namespace {

// The user data of each callback here is the `this` pointer that InstallRemoteCallbacks or
// StartRemote passed. The cast back is unchecked, so a callback registered with another pointer
// type would break it.
TLEDRASession& Self(void* user_data) { return *static_cast<TLEDRASession*>(user_data); }

// Without a handler the login is refused. With one, keep_going starts out true, so a handler only
// has to fill in user and password, and clears the flag to give up.
bool LoginThunk(void* user_data, std::string& user, std::string& password) {
  bool keep_going = false;
  if (Self(user_data).OnRemoteLogin) {
    keep_going = true;
    Self(user_data).OnRemoteLogin(Self(user_data), user, password, keep_going);
  }
  return keep_going;
}
// Without a handler stay_connected keeps the value the engine session passed in.
void TimeoutThunk(void* user_data, bool& stay_connected) {
  if (Self(user_data).OnRemoteTimeout) Self(user_data).OnRemoteTimeout(Self(user_data), stay_connected);
}
void SendProgressThunk(void* user_data, std::int32_t bytes, std::int32_t percent) {
  if (Self(user_data).OnRemoteSendProgress) {
    Self(user_data).OnRemoteSendProgress(Self(user_data), bytes, percent);
  }
}
void ReceiveProgressThunk(void* user_data, std::int32_t bytes, std::int32_t percent) {
  if (Self(user_data).OnRemoteReceiveProgress) {
    Self(user_data).OnRemoteReceiveProgress(Self(user_data), bytes, percent);
  }
}
void TraceThunk(void* user_data, const dbe::TRemoteTraceRecord& record) {
  if (Self(user_data).OnRemoteTrace) Self(user_data).OnRemoteTrace(Self(user_data), record);
}
// Both answers keep the caller's values when no handler is set, so the defaults are the engine
// session's to choose.
void ReconnectThunk(void* user_data, bool& keep_going, bool& stop_asking) {
  if (Self(user_data).OnRemoteReconnect) {
    Self(user_data).OnRemoteReconnect(Self(user_data), keep_going, stop_asking);
  }
}
void ProcedureProgressThunk(void* user_data, const std::string& status, std::int32_t percent,
                            bool& abort) {
  if (Self(user_data).OnRemoteProcedureProgress) {
    Self(user_data).OnRemoteProcedureProgress(Self(user_data), status, percent, abort);
  }
}

}  // namespace

// Installing and removing share one list, so a new event added here is also taken off again.
// Removal clears the user data together with the function, leaving no pointer to this component
// behind.
void TLEDRASession::InstallRemoteCallbacks(dbe::TDataSession& session, bool install) {
  void* self = install ? this : nullptr;
  session.SetTimeoutCallback(self, install ? &TimeoutThunk : nullptr);
  session.SetSendProgressCallback(self, install ? &SendProgressThunk : nullptr);
  session.SetReceiveProgressCallback(self, install ? &ReceiveProgressThunk : nullptr);
  session.SetTraceCallback(self, install ? &TraceThunk : nullptr);
  session.SetReconnectCallback(self, install ? &ReconnectThunk : nullptr);
  session.SetProcedureProgressCallback(self, install ? &ProcedureProgressThunk : nullptr);
}

void TLEDRASession::StartRemote(dbe::TDataSession& session) {
  session.SetRemoteEncryption(remote_encryption_);
  // Handed over only when set; otherwise the engine session keeps its default key.
  if (remote_encryption_password_) {
    session.SetRemoteEncryptionPassword(*remote_encryption_password_);
  }
  session.RemoteCompression = remote_compression_;
  session.RemoteHost = remote_host_;
  session.RemoteAddress = remote_address_;
  session.RemotePort = remote_port_;
  session.RemoteService = remote_service_;
  session.RemoteTrace = remote_trace_;
  session.RemoteUser = remote_user_;
  session.RemotePassword = remote_password_;
  session.RemoteTimeout = remote_timeout_s_;
  session.SetRemotePingInterval(remote_ping_interval_s_);
  session.SetRemotePing(remote_ping_);
  // The settings above are in place before the session turns remote and connects, since Connect
  // needs the address, port and encryption.
  session.SetRemote(true);
  session.Connect();
  InstallRemoteCallbacks(session, true);
  session.SetLoginCallback(this, &LoginThunk);
  try {
    session.Login();
    session.SendSessionParams();
  } catch (...) {
    // The engine session is a separate object, so a failed start takes its callbacks off before
    // the error goes on to the caller.
    session.SetLoginCallback(nullptr, nullptr);
    InstallRemoteCallbacks(session, false);
    throw;
  }
  // The login event is needed only during the start; the other callbacks stay until StopRemote.
  session.SetLoginCallback(nullptr, nullptr);
}

void TLEDRASession::StopRemote(dbe::TDataSession& session) {
  // Logging out comes first, while the handlers are still installed and can hear events raised by
  // it.
  session.Logout();
  InstallRemoteCallbacks(session, false);
}

}  // namespace dbc
