// The session component: owns one engine session (locking protocol, retry and wait settings,
// private folder, table passwords) while active, keeps the database components that work
// through it, opens temporary databases by name, and registers itself engine-wide by its
// SessionName. A remote session connects, logs in and sends its settings when it starts, and
// logs out when it stops (session_component_remote.cpp).
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/components/engine_settings.h"
#include "dbengine/core/engine/data_session.h"
#include "platform/classlib/component.h"

namespace dbc {

class TLEDRADatabase;

enum TSessionType : std::uint8_t { stLocal, stRemote };
using dbe::TLockProtocol;
using dbe::lpOptimistic;
using dbe::lpPessimistic;

class TLEDRASession : public classlib::TComponent {
 public:
  // "This auto-session already exists" when the owner holds an automatic session.
  explicit TLEDRASession(classlib::TComponent* owner = nullptr);
  ~TLEDRASession() override;

  std::string EngineVersion() const;
  bool Active() const { return engine_session_ != nullptr; }
  // While loading only remembered; Loaded applies it.
  void SetActive(bool active);
  void Loaded() override;
  void SetName(const std::string& name) override;

  bool AutoSessionName() const { return auto_session_name_; }
  void SetAutoSessionName(bool on);
  const std::string& SessionName() const { return session_name_; }
  void SetSessionName(const std::string& name);

  // Local settings: stored, and passed to the engine session at once while active.
  bool ForceBufferFlush() const { return force_buffer_flush_; }
  void SetForceBufferFlush(bool on);
  bool KeepConnections = true;
  std::uint8_t LockRetryCount() const { return lock_retry_count_; }
  void SetLockRetryCount(std::uint8_t count);
  std::uint16_t LockWaitTime() const { return lock_wait_time_; }
  void SetLockWaitTime(std::uint16_t wait_ms);
  TLockProtocol LockProtocol() const { return lock_protocol_; }
  void SetLockProtocol(TLockProtocol protocol);
  // The system's temporary folder with a trailing delimiter until set.
  const std::string& PrivateDir() const { return private_dir_; }
  void SetPrivateDir(const std::string& folder);
  // A value above 100 is ignored.
  std::uint16_t ProgressSteps() const { return progress_steps_; }
  void SetProgressSteps(std::uint16_t steps);
  bool StrictChangeDetection() const { return strict_change_detection_; }
  void SetStrictChangeDetection(bool on);

  // Remote settings: refused with "Cannot perform this operation on an active session" when
  // they change while active.
  TSessionType SessionType() const { return session_type_; }
  void SetSessionType(TSessionType type);
  const std::string& RemoteAddress() const { return remote_address_; }
  void SetRemoteAddress(const std::string& address);
  std::int32_t RemotePort() const { return remote_port_; }
  void SetRemotePort(std::int32_t port);
  // Raised to 60 and 30 seconds at least.
  std::uint16_t RemoteTimeout() const { return remote_timeout_s_; }
  void SetRemoteTimeout(std::uint16_t seconds);
  std::uint16_t RemotePingInterval() const { return remote_ping_interval_s_; }
  void SetRemotePingInterval(std::uint16_t seconds);
  const std::string& RemoteHost() const { return remote_host_; }
  void SetRemoteHost(const std::string& host);
  const std::string& RemoteService() const { return remote_service_; }
  void SetRemoteService(const std::string& service);
  const std::string& RemoteUser() const { return remote_user_; }
  void SetRemoteUser(const std::string& user);
  const std::string& RemotePassword() const { return remote_password_; }
  void SetRemotePassword(const std::string& password);
  bool RemoteEncryption() const { return remote_encryption_; }
  void SetRemoteEncryption(bool on);
  // Unset: the engine's DefaultRemoteEncryptionPassword, a key every copy of the engine shares.
  const std::optional<std::string>& RemoteEncryptionPassword() const {
    return remote_encryption_password_;
  }
  void SetRemoteEncryptionPassword(const std::string& password);
  // Local settings of a remote session: passed on at once while active.
  std::uint8_t RemoteCompression() const { return remote_compression_; }
  void SetRemoteCompression(std::uint8_t level);
  bool RemoteTrace() const { return remote_trace_; }
  void SetRemoteTrace(bool on);
  bool RemotePing() const { return remote_ping_; }
  void SetRemotePing(bool on);

  // Remote events; each is installed while a remote session is active (the login event only
  // during its start).
  std::function<void(TLEDRASession&, std::string& user, std::string& password, bool& keep_going)>
      OnRemoteLogin;
  std::function<void(TLEDRASession&, bool& stay_connected)> OnRemoteTimeout;
  std::function<void(TLEDRASession&, std::int32_t bytes, std::int32_t percent)>
      OnRemoteSendProgress;
  std::function<void(TLEDRASession&, std::int32_t bytes, std::int32_t percent)>
      OnRemoteReceiveProgress;
  std::function<void(TLEDRASession&, const dbe::TRemoteTraceRecord&)> OnRemoteTrace;
  std::function<void(TLEDRASession&, bool& keep_going, bool& stop_asking)> OnRemoteReconnect;
  std::function<void(TLEDRASession&, const std::string& status, std::int32_t percent,
                     bool& abort)>
      OnRemoteProcedureProgress;

  // Asked when an encrypted table needs a password; Continue says to look again.
  std::function<void(TLEDRASession&, bool& keep_going)> OnPassword;
  std::function<void(TLEDRASession&)> OnStartup;
  std::function<void(TLEDRASession&)> OnShutdown;

  // Each requires an active session.
  void AddPassword(const std::string& password);
  void RemovePassword(const std::string& password);
  void RemoveAllPasswords();

  // A connected database of the name: an existing component, or a temporary one (a name with
  // a folder path becomes its Directory). Each call adds one use.
  TLEDRADatabase& OpenDatabase(const std::string& name);
  // Drops one use; at none, a database that does not keep its connection is closed (freed when
  // temporary).
  void CloseDatabase(TLEDRADatabase& database);
  TLEDRADatabase* FindDatabase(const std::string& name) const;
  // The uniqueness check's lookup: unnamed databases count only when temporary.
  TLEDRADatabase* FindNamedDatabase(const std::string& name) const;
  // Called by database components.
  void AddDatabase(TLEDRADatabase& database);
  void RemoveDatabase(TLEDRADatabase& database);
  // Frees a temporary database this session made.
  void FreeTemporary(TLEDRADatabase& database);
  const std::vector<TLEDRADatabase*>& Databases() const { return databases_; }

  void CheckActive() const;
  void CheckInactive() const;
  // The engine session while active.
  dbe::TDataSession* EngineSession() const { return engine_session_; }
  // Makes this (inactive) component the view of an engine session the engine core made (a
  // trigger's): active at once, its settings copied from the engine session, which it never
  // frees.
  void AttachToEngineSession(dbe::TDataSession& session);
  bool Attached() const { return attached_; }

  // The settings object went before this session: nothing to unregister from any more.
  void RegistryGone() { registry_ = nullptr; }

 protected:
  void Notification(classlib::TComponent* component, classlib::TOperation operation) override;

 private:
  void Start();
  void Stop();
  void CheckAutoSession(bool activating) const;
  void RenameAutomatically();
  void PropagateSessionName();
  static bool PasswordThunk(void* user_data);
  // The remote part of Start and Stop.
  void StartRemote(dbe::TDataSession& session);
  void StopRemote(dbe::TDataSession& session);
  void InstallRemoteCallbacks(dbe::TDataSession& session, bool install);
  template <typename Value, typename Apply>
  void StoreLocal(Value& setting, Value value, Apply apply);
  template <typename Value>
  void StoreRemote(Value& setting, Value value);

  TLEDRAEngineInstance* registry_ = nullptr;
  dbe::TDataSession* engine_session_ = nullptr;  // owned by the engine core
  bool attached_ = false;
  bool streamed_active_ = false;
  bool auto_session_name_ = false;
  bool auto_naming_ = false;
  std::int32_t auto_number_ = -1;
  std::string session_name_;
  bool force_buffer_flush_ = false;
  std::uint8_t lock_retry_count_ = 15;
  std::uint16_t lock_wait_time_ = 100;
  TLockProtocol lock_protocol_ = lpPessimistic;
  std::string private_dir_;
  std::uint16_t progress_steps_ = 20;
  bool strict_change_detection_ = false;
  TSessionType session_type_ = stLocal;
  std::string remote_address_ = "127.0.0.1";
  std::int32_t remote_port_ = 12005;
  std::uint16_t remote_timeout_s_ = 300;
  std::uint16_t remote_ping_interval_s_ = 60;
  std::string remote_host_;
  std::string remote_service_;
  std::string remote_user_;
  std::string remote_password_;
  bool remote_encryption_ = false;
  std::optional<std::string> remote_encryption_password_;
  std::uint8_t remote_compression_ = 0;
  bool remote_trace_ = false;
  bool remote_ping_ = false;
  std::vector<TLEDRADatabase*> databases_;
  std::vector<std::unique_ptr<TLEDRADatabase>> temporaries_;
};

}  // namespace dbc
