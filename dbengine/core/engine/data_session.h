// One user's context inside the engine: lock settings, the private folder for temporary tables,
// the passwords known for encrypted tables and the open database directories. Created and freed
// only through TDataEngine::CreateSession / FreeSession. The remote connection settings are kept
// here; a remote session cannot connect yet and refuses with LEDRA_REMOTECONNECT.
// Local-session operations take no lock; a session is used from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/core/base/critical_section.h"
#include "dbengine/core/base/md5.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_password.h"
#include "dbengine/core/engine/engine_hooks.h"

namespace dbe {

class TDataEngine;

// When a record being edited is locked.
enum TLockProtocol : std::uint8_t { lpPessimistic = 0, lpOptimistic = 1 };

// Asked when an encrypted table has no matching password; true when the caller should look
// again (the callback may have added passwords).
using TPasswordCallback = bool(void* user_data);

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
  // Drops one reference; frees the directory at the last one.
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
  // RemoteHost, or RemoteAddress when RemoteHost is empty; empty for a local session.
  std::string GetRemoteHostName() const;
  // Nothing when connected. This client has no connection to offer yet: raises
  // LEDRA_REMOTECONNECT with the host name.
  void Connect();

 private:
  template <typename Value>
  void StoreSetting(Value& setting, Value value);
  void RemoteRequest();
  std::unique_ptr<TDataPassword> TakeRemovedPassword(const std::string& text);

  TDataEngine* engine_;
  std::vector<std::unique_ptr<TDataDirectory>> directories_;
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
  std::string remote_encryption_password_ = "tambourelix";
  bool connected_ = false;
  bool logged_in_ = false;

  THook<TPasswordCallback> password_callback_;
  THook<TPasswordCallback> saved_password_callback_;
};

}  // namespace dbe
