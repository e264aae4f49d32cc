/*
 * Manages a session's directories, passwords, settings and callbacks, either on local data or
 * through requests to a server. is_remote_ chooses the path: a remote session sends its work
 * through TRemoteCall, a local one changes its own lists. Open directories are shared by use
 * count, and one closed private directory may be parked for the next open. Removed passwords move
 * to a second list because tables may still borrow their contexts, and for that reason the
 * directories are freed before both password lists.
 */
#include "dbengine/core/engine/data_session.h"

#include <algorithm>

#include "dbengine/core/base/list_comparisons.h"
#include "dbengine/core/base/thread_timer.h"
#include "dbengine/core/engine/data_directory_locks.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/engine/remote_ping_thread.h"
#include "dbengine/core/remote/data_socket.h"
#include "dbengine/core/files/engine_paths.h"
#include "dbengine/core/files/os_queries.h"

namespace dbe {

// The engine is kept by pointer and must outlive the session. Its default encryption password is
// taken once, here.
TDataSession::TDataSession(TDataEngine& engine)
    : engine_(&engine),
      private_dir_(GetTempDirectory()),
      remote_encryption_password_(engine.DefaultRemoteEncryptionPassword) {}

TDataSession::~TDataSession() {
  ComponentAttachment.reset();
  // The ping thread is stopped before the connection goes away beneath it.
  StopPing();
  Disconnect();
  if (!is_remote_) {
    while (!passwords_.empty()) {
      removed_passwords_.push_back(std::move(passwords_.back()));
      passwords_.pop_back();
    }
  }
  FreeDirectories();
  // The password lists go after the directories (member order cannot say it: this does).
  passwords_.clear();
  removed_passwords_.clear();
}

// An unchanged value returns early and saves a round trip. A change is stored first and then sent
// with the other session parameters, but only after login; before that it is just kept.
template <typename Value>
void TDataSession::StoreSetting(Value& setting, Value value) {
  if (setting == value) return;
  setting = value;
  if (is_remote_ && logged_in_) SendSessionParams();
}

void TDataSession::SetProgressSteps(std::uint16_t steps) { StoreSetting(progress_steps_, steps); }
void TDataSession::SetForceBufferFlush(bool on) { StoreSetting(force_buffer_flush_, on); }
void TDataSession::SetStrictChangeDetection(bool on) { StoreSetting(strict_change_detection_, on); }
void TDataSession::SetLockRetryCount(std::uint8_t count) { StoreSetting(lock_retry_count_, count); }
void TDataSession::SetLockWaitTime(std::uint16_t wait_ms) {
  StoreSetting(lock_wait_time_, wait_ms);
}
void TDataSession::SetLockProtocol(TLockProtocol protocol) {
  StoreSetting(lock_protocol_, protocol);
}

std::int32_t TDataSession::GetProgressStepPercent() const {
  // Integer division: 3 steps give 33 percent, 0 steps give 100, and more than 100 steps give 0.
  return progress_steps_ == 0 ? 100 : 100 / progress_steps_;
}

void TDataSession::SetPrivateDirectory(const std::string& path) {
  // An empty path is kept empty, which makes GetPrivateDirectory fall back to the current
  // directory.
  const std::string value = path.empty() ? std::string() : AddTrailingBackslash(path);
  if (value == private_dir_) return;
  private_dir_ = value;
  // Only a directory in the private folder may be parked, so the one from the old folder has no
  // further use.
  parked_directory_.reset();
}

std::string TDataSession::GetPrivateDirectory() const {
  if (!private_dir_.empty()) return private_dir_;
  // Asked for at each call, so the answer follows a change of the current directory.
  return AddTrailingBackslash(GetCurrentDirectoryStr());
}

TDataDirectory* TDataSession::OpenDirectory(const std::string& database_name,
                                            const std::string& path, std::uint8_t open_option,
                                            bool server_side, bool match_by_name) {
  // A remote session not on the server side asks the server to open the database first; the
  // directory is then found by its name only.
  std::optional<std::pair<std::uint32_t, bool>> server_values;
  // The request comes before any change to the local list, so a failure on the server leaves the
  // session as it was.
  if (is_remote_ && !server_side) {
    TRemoteCall call(*this, REQUEST_OPENDATADIR);
    call.WriteString(database_name);
    // Servers below this version are sent the name alone.
    if (ServerVersion >= 41700) call.Write(open_option);
    TReplyReader& reply = call.Execute();
    // The handle is read in its own statement because two reads as arguments of one call could run
    // in either order, and the reply holds the handle first.
    const auto handle = reply.ReadValue<std::uint32_t>();
    server_values.emplace(handle, reply.ReadValue<bool>());
  }
  const bool by_name_only = is_remote_;
  std::string directory_path;
  if (!by_name_only) {
    const bool memory = IsMemoryDirectory(database_name);
    // An empty path means the current directory, except for a memory database, where it stays
    // empty.
    directory_path = !path.empty() || memory ? AddTrailingBackslash(path)
                                             : AddTrailingBackslash(GetCurrentDirectoryStr());
  }
  for (const auto& directory : directories_) {
    // A local directory must match by path, and by name too only if match_by_name is set. For a
    // remote one the path is skipped and the name decides.
    const bool path_matches =
        by_name_only || CompareDiskEntryName(directory->Path(), directory_path) == 0;
    const bool name_matches = !(match_by_name || by_name_only) ||
                              CompareFileEntryName(directory->Name(), database_name) == 0;
    if (path_matches && name_matches) {
      // Each open that shares the object needs its own CloseDirectory; only the last one really
      // closes it.
      ++directory->UseCount;
      return directory.get();
    }
  }
  // The parked directory is not in directories_, so it has to be looked for separately before a
  // new one is made.
  std::unique_ptr<TDataDirectory> directory =
      by_name_only ? nullptr : TakeParkedDirectory(directory_path, database_name);
  if (directory == nullptr) {
    directory = std::make_unique<TDataDirectory>(*this, directory_path, database_name);
  }
  if (server_values) {
    directory->RemoteHandle = server_values->first;
    directory->ReadOnly = server_values->second;
  }
  // Set for a parked directory too, whose count fell to 0 when it was closed.
  directory->UseCount = 1;
  directory->KeepTablesOpen = open_option != 0;
  directories_.push_back(std::move(directory));
  return directories_.back().get();
}

void TDataSession::CloseDirectory(TDataDirectory* directory, bool keep_on_server) {
  const auto it = std::find_if(directories_.begin(), directories_.end(),
                               [directory](const auto& entry) { return entry.get() == directory; });
  // A pointer that is not in the list is ignored.
  if (it == directories_.end()) return;
  // With a count of 3 this leaves 2 and the directory stays open.
  if (--directory->UseCount > 0) return;
  // Ownership moves out before the entry is erased, because the object is still needed: either it
  // is parked, or the close request reads its handle before it is freed at the end of the method.
  std::unique_ptr<TDataDirectory> closing = std::move(*it);
  directories_.erase(it);
  if (MayPark(*closing)) {
    // What a freed directory would drop first; the rest is as a fresh open leaves it.
    closing->ComponentAttachment.reset();
    // There is one parking place; a directory already in it is freed here.
    parked_directory_ = std::move(closing);
    return;
  }
  if (is_remote_ && !keep_on_server) {
    try {
      SessionRequest(REQUEST_CLOSEDATADIR,
                     [&](TRemoteCall& call) { call.Write(closing->RemoteHandle); });
    } catch (...) {
      // The server forgets the directory with the connection anyway.
    }
  }
}

void TDataSession::FreeDirectories() {
  // The parked directory lives outside the list and must be released on its own.
  parked_directory_.reset();
  while (!directories_.empty()) directories_.pop_back();
}

bool TDataSession::MayPark(const TDataDirectory& directory) const {
  // Only a local folder's directory that a fresh open would make the same way again.
  if (is_remote_ || private_dir_.empty() || directory.IsMemory() || directory.ReadOnly) {
    return false;
  }
  // Locks may be null, so that is tested before the lock file is looked at. The name has to be
  // empty and the path has to be the private folder.
  const TDataDirectoryLocks* locks = directory.Locks();
  return locks != nullptr && locks->LockFile.Opened && !locks->NoLocking && directory.Unused() &&
         directory.Name().empty() &&
         CompareDiskEntryName(directory.Path(), AddTrailingBackslash(private_dir_)) == 0;
}

std::unique_ptr<TDataDirectory> TDataSession::TakeParkedDirectory(
    const std::string& path, const std::string& database_name) {
  // Both path and name must match, whatever match_by_name said. As a parked directory has an empty
  // name, an open with a name gets a new object.
  if (parked_directory_ == nullptr ||
      CompareDiskEntryName(parked_directory_->Path(), path) != 0 ||
      CompareFileEntryName(parked_directory_->Name(), database_name) != 0) {
    return nullptr;
  }
  // The parking place is emptied first, so if the lock file is gone the old directory is freed on
  // return, before the caller makes a new one.
  std::unique_ptr<TDataDirectory> parked = std::move(parked_directory_);
  // A lock file removed meanwhile is made again by a fresh open, as it always was.
  if (!parked->Locks()->InUseOnDisk()) return nullptr;
  return parked;
}

// Brings back a removed password with its digest and context, which spares the key setup, keeps
// borrowed contexts valid and stops repeated removing and adding from growing the list.
std::unique_ptr<TDataPassword> TDataSession::TakeRemovedPassword(const std::string& text) {
  const auto it = std::find_if(removed_passwords_.begin(), removed_passwords_.end(),
                               [&text](const auto& entry) { return entry->MatchesText(text); });
  if (it == removed_passwords_.end()) return nullptr;
  std::unique_ptr<TDataPassword> password = std::move(*it);
  removed_passwords_.erase(it);
  return password;
}

void TDataSession::AddPassword(const std::string& text) {
  // The text goes to the server and the local lists stay untouched.
  if (is_remote_) {
    return SessionRequest(REQUEST_ADDPASSWORD, [&](TRemoteCall& call) { call.WriteString(text); });
  }
  // Empty and repeated texts are ignored, so a text stands in the list at most once and the
  // searches may stop at the first match.
  if (text.empty() || PasswordExists(text)) return;
  std::unique_ptr<TDataPassword> password = TakeRemovedPassword(text);
  if (password == nullptr) {
    password = std::make_unique<TDataPassword>(this);
    // The password is complete before it enters the list; if this throws, the list is unchanged.
    password->SetPassword(text);
  }
  passwords_.push_back(std::move(password));
}

void TDataSession::RemovePassword(const std::string& text) {
  if (is_remote_) {
    return SessionRequest(REQUEST_DELPASSWORD, [&](TRemoteCall& call) { call.WriteString(text); });
  }
  const auto it = std::find_if(passwords_.begin(), passwords_.end(),
                               [&text](const auto& entry) { return entry->MatchesText(text); });
  if (it == passwords_.end()) return;
  // Moved and not freed, since a table's copy may still point at this password's context.
  removed_passwords_.push_back(std::move(*it));
  passwords_.erase(it);
}

void TDataSession::RemoveAllPasswords() {
  if (is_remote_) return SessionRequest(REQUEST_DELALLPASSWORDS, [](TRemoteCall&) {});
  // Taken from the back, so passwords a and b arrive in the removed list as b, a.
  while (!passwords_.empty()) {
    removed_passwords_.push_back(std::move(passwords_.back()));
    passwords_.pop_back();
  }
}

bool TDataSession::PasswordExists(const std::string& text) const {
  return FindPassword(text) != nullptr;
}

TDataPassword* TDataSession::FindPassword(const std::string& text) const {
  for (const auto& password : passwords_) {
    if (password->MatchesText(text)) return password.get();
  }
  return nullptr;
}

// The check value names no password, so each one in turn decrypts its own copy until the result
// equals its digest. The order is that of adding, and nullptr means that none fits.
TDataPassword* TDataSession::FindPasswordByDigest(const TMD5Digest& check_value) const {
  for (const auto& password : passwords_) {
    if (password->MatchesDigest(check_value)) return password.get();
  }
  return nullptr;
}

// Requires that no table still uses a context borrowed from a removed password, because the
// contexts are destroyed here.
void TDataSession::FreeRemovedPasswords() { removed_passwords_.clear(); }

void TDataSession::SetPasswordCallback(void* user_data, TPasswordCallback* callback) {
  password_callback_ = {user_data, callback};
}

bool TDataSession::CallPasswordCallback() {
  // With no callback the answer is false.
  if (!password_callback_.Installed()) return false;
  return password_callback_.Function(password_callback_.UserData);
}

void TDataSession::SetDatabaseDirectoryCallback(void* user_data,
                                                TDatabaseDirectoryCallback* callback) {
  database_directory_callback_ = {user_data, callback};
}

void TDataSession::SetDatabaseRightsCallback(void* user_data, TDatabaseRightsCallback* callback) {
  database_rights_callback_ = {user_data, callback};
}

void TDataSession::SetRightCheckCallback(void* user_data, TRightCheckCallback* callback) {
  right_check_callback_ = {user_data, callback};
}

void TDataSession::GetDatabaseDirectory(const std::string& database_name, std::string& folder) {
  // Without a callback folder keeps what the caller put in it, so a default can be set beforehand.
  if (!database_directory_callback_.Installed()) return;
  database_directory_callback_.Function(database_directory_callback_.UserData, database_name,
                                        folder);
}

void TDataSession::GetDatabaseRights(const std::string& database_name, std::uint32_t& rights) {
  // As with the folder, the caller's rights stand when no callback is set.
  if (!database_rights_callback_.Installed()) return;
  database_rights_callback_.Function(database_rights_callback_.UserData, database_name, rights);
}

// Nothing is returned, so a refusal can reach the caller only as an exception; without a callback
// the check passes.
void TDataSession::CheckDatabaseRight(TDataDirectory& directory, std::uint8_t right_kind) {
  if (!right_check_callback_.Installed()) return;
  right_check_callback_.Function(right_check_callback_.UserData, directory, right_kind);
}

void TDataSession::SetLocalCall(bool on) {
  // Repeated calls must do nothing: a second off would overwrite the live password callback with
  // the emptied saved one.
  if (on == local_call_) return;
  local_call_ = on;
  if (on) {
    // The callback stays active during the local call, but one set in the meantime is dropped at
    // the end, when the saved one returns.
    saved_password_callback_ = password_callback_;
  } else {
    password_callback_ = saved_password_callback_;
    saved_password_callback_ = {};
  }
}

// During a hook's local call even a server's session counts as an ordinary one.
bool TDataSession::IsServerSession() const { return engine_->IsServer && !local_call_; }

void TDataSession::SetRemote(bool on) {
  // Ignored while connected, because is_remote_ chooses between server and local lists and may not
  // change under an open connection.
  if (!connected_) is_remote_ = on;
}

void TDataSession::SetRemoteEncryption(bool on) {
  if (!connected_) remote_encryption_ = on;
}

void TDataSession::SetRemoteEncryptionPassword(const std::string& password) {
  if (!connected_) remote_encryption_password_ = password;
}

std::string TDataSession::GetRemoteHostName() const {
  if (!is_remote_) return std::string();
  // The host name comes first and the address stands in when it is empty.
  return RemoteHost.empty() ? RemoteAddress : RemoteHost;
}

// Sends one request: write_items adds the values in the order the server reads them, or none, as
// for RemoveAllPasswords. The reply's content is not used, and an error from Execute passes to the
// caller.
template <typename WriteItems>
void TDataSession::SessionRequest(TRequestCode code, WriteItems write_items) {
  TRemoteCall call(*this, code);
  write_items(call);
  call.Execute();
}

// Like the setters below, this replaces pointer and callback together. The session does not own
// user_data, which must stay valid as long as the callback is set.
void TDataSession::SetLoginCallback(void* user_data, TRemoteLoginCallback* callback) {
  login_callback_ = {user_data, callback};
}
void TDataSession::SetTimeoutCallback(void* user_data, TRemoteTimeoutCallback* callback) {
  timeout_callback_ = {user_data, callback};
}
void TDataSession::SetSendProgressCallback(void* user_data, TRemoteProgressCallback* callback) {
  send_progress_callback_ = {user_data, callback};
}
void TDataSession::SetReceiveProgressCallback(void* user_data,
                                              TRemoteProgressCallback* callback) {
  receive_progress_callback_ = {user_data, callback};
}
void TDataSession::SetTraceCallback(void* user_data, TRemoteTraceCallback* callback) {
  trace_callback_ = {user_data, callback};
}
void TDataSession::SetReconnectCallback(void* user_data, TRemoteReconnectCallback* callback) {
  reconnect_callback_ = {user_data, callback};
}
void TDataSession::SetProcedureProgressCallback(void* user_data,
                                                TProcedureProgressCallback* callback) {
  procedure_progress_callback_ = {user_data, callback};
}

}  // namespace dbe
