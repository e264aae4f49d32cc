/*
 * Runs a session component over an engine session: it keeps the settings, starts and stops the
 * engine's side, and tracks the databases that belong to the session. Settings are stored in the
 * component first and copied to the engine session in Start; later changes to local settings go
 * through to a running session, while connection settings are locked until it stops. A session can
 * also attach to an engine session someone else created, which Stop then leaves alive.
 * OpenDatabase and CloseDatabase work as a pair around a use count and create temporary databases
 * on demand.
 */
#include "dbengine/components/session_component.h"

#include <algorithm>

#include "dbengine/components/component_unit.h"
#include "dbengine/components/database_component.h"
#include "dbengine/components/engine_component.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/files/engine_paths.h"
#include "dbengine/core/files/os_queries.h"
#include "platform/classlib/integer_text.h"
#include "platform/classlib/message_text.h"
#include "platform/os/code_page.h"

namespace dbc {
namespace {

// Raises instead of returning null, so the constructor can take the reference without a check of
// its own.
TLEDRAEngineInstance& RequireSettings() {
  TLEDRAEngineInstance* settings = GetLEDRAEngineInstance();
  if (settings == nullptr) classlib::DatabaseError("No engine component exists");
  return *settings;
}

}  // namespace

TLEDRASession::TLEDRASession(classlib::TComponent* owner) : classlib::TComponent(owner) {
  // Checked before registration: a session refused here has not yet entered the registry, and no
  // destructor would run to take it out again.
  CheckAutoSession(false);
  registry_ = &RequireSettings();
  registry_->RegisterSession(*this);
  private_dir_ = dbe::GetTempDirectory();
}

// Order matters: the engine session stops first, then the owned temporary databases go, then the
// remaining databases are told, and the registry entry is dropped last. An exception must not
// leave a destructor, so errors from stopping are swallowed.
TLEDRASession::~TLEDRASession() {
  Destroying();
  try {
    SetActive(false);
  } catch (...) {
    // The engine session is handed back whatever the engine reports.
  }
  temporaries_.clear();
  // A copy is walked because a database that leaves through RemoveDatabase would change the list
  // under the loop.
  for (TLEDRADatabase* database : std::vector<TLEDRADatabase*>(databases_)) {
    database->SessionGone(*this);
  }
  if (registry_ != nullptr) {
    if (auto_session_name_) registry_->ReleaseSessionNumber(auto_number_);
    registry_->UnregisterSession(*this);
  }
}

std::string TLEDRASession::EngineVersion() const { return kEngineVersion; }

// --- Activation ------------------------------------------------------------------------------

void TLEDRASession::SetActive(bool active) {
  if (HasState(classlib::csLoading)) {
    // While the component is being read, other properties may still be to come, so the wish is
    // only noted and Loaded carries it out.
    streamed_active_ = active;
    return;
  }
  if (active == Active()) return;
  if (active) {
    Start();
  } else {
    Stop();
  }
}

// Brings up the engine, then the default session, then this one. Refusals come before
// CreateSession, so they leave no engine session behind.
void TLEDRASession::Start() {
  if (registry_ == nullptr) classlib::DatabaseError("No engine component exists");
  if (registry_->EngineType() == etServer && session_type_ == stRemote) {
    classlib::DatabaseError("Cannot activate a remote session with the server engine");
  }
  registry_->SetActive(true);
  // The handler runs before the name check, so it can still supply a missing session name.
  if (OnStartup) OnStartup(*this);
  if (session_name_.empty()) classlib::DatabaseError("Session name is missing");
  TLEDRASession* default_session = GetDefaultSession();
  // Any other session makes sure that the default session is running first; the comparison with
  // this keeps the default session from starting itself again.
  if (default_session != nullptr && default_session != this) default_session->SetActive(true);
  engine_session_ = registry_->DataEngine().CreateSession();
  try {
    engine_session_->Name = session_name_ + "_" + classlib::IntToStr(auto_number_);
    engine_session_->SetPrivateDirectory(private_dir_);
    engine_session_->SetStrictChangeDetection(strict_change_detection_);
    engine_session_->SetForceBufferFlush(force_buffer_flush_);
    engine_session_->SetLockRetryCount(lock_retry_count_);
    engine_session_->SetLockWaitTime(lock_wait_time_);
    engine_session_->SetLockProtocol(lock_protocol_);
    engine_session_->SetProgressSteps(progress_steps_);
    // The engine gets a plain function and this pointer; PasswordThunk turns the pointer back into
    // the component, so the two must stay in step.
    engine_session_->SetPasswordCallback(this, &TLEDRASession::PasswordThunk);
    engine_session_->SetLocalCall(true);
    if (session_type_ == stRemote) {
      StartRemote(*engine_session_);
    } else {
      engine_session_->SetRemote(false);
    }
  } catch (...) {
    // engine_session_ is already set, so Stop finds the half-prepared session, hands it back to
    // the engine and leaves the component inactive.
    Stop();
    throw;
  }
}

// Shows an engine session that another owner created. The component takes over its name and
// settings instead of applying its own, and attached_ tells Stop not to free it.
void TLEDRASession::AttachToEngineSession(dbe::TDataSession& session) {
  CheckInactive();
  engine_session_ = &session;
  attached_ = true;
  session_name_ = session.Name;
  private_dir_ = session.PrivateDir();
  strict_change_detection_ = session.StrictChangeDetection();
  force_buffer_flush_ = session.ForceBufferFlush();
  lock_retry_count_ = session.LockRetryCount();
  lock_wait_time_ = session.LockWaitTime();
  lock_protocol_ = session.LockProtocol();
  progress_steps_ = session.ProgressSteps();
}

// Does nothing when no engine session is held, so it can be called again or after a failed start.
// An attached session ends without FreeSession and without OnShutdown.
void TLEDRASession::Stop() {
  if (engine_session_ == nullptr) return;
  if (attached_) {
    // The engine session is its creator's: only the view ends.
    for (TLEDRADatabase* database : std::vector<TLEDRADatabase*>(databases_)) database->Close();
    engine_session_ = nullptr;
    attached_ = false;
    return;
  }
  for (auto it = databases_.rbegin(); it != databases_.rend();) {
    TLEDRADatabase* database = *it++;
    if (database->Temporary()) {
      FreeTemporary(*database);
    } else {
      database->Close();
    }
  }
  dbe::TDataSession* engine_session = engine_session_;
  // Cleared before the session is taken down, so a Stop reached again from the calls below returns
  // at once and cannot free the session twice.
  engine_session_ = nullptr;
  if (engine_session->IsRemote()) StopRemote(*engine_session);
  if (registry_ != nullptr) registry_->DataEngine().FreeSession(engine_session);
  if (OnShutdown) OnShutdown(*this);
}

void TLEDRASession::Loaded() {
  classlib::TComponent::Loaded();
  try {
    // Databases with the same owner may have been read after the automatic name was set, so the
    // name is handed out once more before activation.
    if (auto_session_name_) PropagateSessionName();
    if (streamed_active_) SetActive(true);
  } catch (...) {
    // At design time a failed start must not keep the form from loading; at run time the error
    // goes on to the caller.
    if (!HasState(classlib::csDesigning)) throw;
  }
}

// Without an OnPassword handler the answer is false, so the engine is told not to go on. user_data
// must be the session pointer given in Start.
bool TLEDRASession::PasswordThunk(void* user_data) {
  auto* session = static_cast<TLEDRASession*>(user_data);
  bool keep_going = false;
  if (session->OnPassword) session->OnPassword(*session, keep_going);
  return keep_going;
}

void TLEDRASession::CheckActive() const {
  if (!Active()) classlib::DatabaseError("Cannot perform this operation on an inactive session");
}

void TLEDRASession::CheckInactive() const {
  if (Active()) classlib::DatabaseError("Cannot perform this operation on an active session");
}

// --- Names -----------------------------------------------------------------------------------

void TLEDRASession::SetSessionName(const std::string& name) {
  if (name == session_name_) return;
  // With automatic naming on, only RenameAutomatically may change the name, and it raises
  // auto_naming_ for the length of its call.
  if (auto_session_name_ && !auto_naming_) {
    classlib::DatabaseError("Cannot perform this operation on the active auto-session");
  }
  CheckInactive();
  // Names are unique across the registry, ignoring letter case: "Main" and "MAIN" clash. Several
  // sessions may have an empty name, but Start refuses to run one.
  if (!name.empty() && registry_ != nullptr) {
    for (TLEDRASession* other : registry_->Sessions()) {
      if (other != this && os::Cp1252SameText(other->session_name_, name)) {
        classlib::DatabaseError("Session name '%s' already exists", {name});
      }
    }
  }
  session_name_ = name;
}

// Looks only at sessions with the same owner. When automatic naming is being switched on, one
// other session is enough to refuse; when a session is created, only an existing auto-session is.
void TLEDRASession::CheckAutoSession(bool activating) const {
  if (Owner() == nullptr) return;
  for (classlib::TComponent* component : Owner()->Components()) {
    auto* other = dynamic_cast<TLEDRASession*>(component);
    if (other == nullptr || other == this) continue;
    if (activating) classlib::DatabaseError("The active auto-session can be the only active session");
    if (other->auto_session_name_) classlib::DatabaseError("This auto-session already exists");
  }
}

void TLEDRASession::SetAutoSessionName(bool on) {
  if (on == auto_session_name_) return;
  if (on) {
    CheckInactive();
    CheckAutoSession(true);
    auto_number_ = registry_ != nullptr ? registry_->AllocateSessionNumber() : 0;
    // Set before the renaming, which works on the assumption that automatic naming is on.
    auto_session_name_ = true;
    RenameAutomatically();
  } else {
    // The number goes back to the registry for reuse, while the session keeps the name it was last
    // given.
    if (registry_ != nullptr) registry_->ReleaseSessionNumber(auto_number_);
    auto_number_ = -1;
    auto_session_name_ = false;
  }
}

void TLEDRASession::SetName(const std::string& name) {
  classlib::TComponent::SetName(name);
  if (auto_session_name_) RenameAutomatically();
}

// Numbers count from 0 and names from 1, so a component "Main" with number 0 gets the session name
// "Main_1". The flag is lowered on failure too, or manual renaming would stay possible on an
// auto-session.
void TLEDRASession::RenameAutomatically() {
  auto_naming_ = true;
  try {
    SetSessionName(Name() + "_" + classlib::IntToStr(auto_number_ + 1));
  } catch (...) {
    auto_naming_ = false;
    throw;
  }
  auto_naming_ = false;
  PropagateSessionName();
}

// Moves the databases of the same owner to this session, whichever session name they had before.
// Those that already match apart from letter case are left alone.
void TLEDRASession::PropagateSessionName() {
  if (Owner() == nullptr) return;
  for (classlib::TComponent* component : Owner()->Components()) {
    auto* database = dynamic_cast<TLEDRADatabase*>(component);
    if (database != nullptr && !os::Cp1252SameText(database->SessionName(), session_name_)) {
      database->SetSessionName(session_name_);
    }
  }
}

void TLEDRASession::Notification(classlib::TComponent* component, classlib::TOperation operation) {
  classlib::TComponent::Notification(component, operation);
  // A component being freed is dropped from the list, so that Stop and the searches do not meet a
  // dangling pointer.
  if (operation == classlib::opRemove) {
    databases_.erase(std::remove(databases_.begin(), databases_.end(), component),
                     databases_.end());
  }
}

// --- Settings --------------------------------------------------------------------------------

template <typename Value, typename Apply>
void TLEDRASession::StoreLocal(Value& setting, Value value, Apply apply) {
  // An unchanged value ends here, so the engine is not called for nothing. Without an engine
  // session the value is just stored.
  if (value == setting) return;
  setting = value;
  if (engine_session_ != nullptr) apply(*engine_session_);
}

template <typename Value>
void TLEDRASession::StoreRemote(Value& setting, Value value) {
  // The comparison comes before CheckInactive, so assigning the present value to an active session
  // is harmless and only a real change raises.
  if (value == setting) return;
  CheckInactive();
  setting = value;
}

void TLEDRASession::SetForceBufferFlush(bool on) {
  StoreLocal(force_buffer_flush_, on, [on](dbe::TDataSession& s) { s.SetForceBufferFlush(on); });
}

void TLEDRASession::SetLockRetryCount(std::uint8_t count) {
  StoreLocal(lock_retry_count_, count,
             [count](dbe::TDataSession& s) { s.SetLockRetryCount(count); });
}

void TLEDRASession::SetLockWaitTime(std::uint16_t wait_ms) {
  StoreLocal(lock_wait_time_, wait_ms,
             [wait_ms](dbe::TDataSession& s) { s.SetLockWaitTime(wait_ms); });
}

void TLEDRASession::SetLockProtocol(TLockProtocol protocol) {
  StoreLocal(lock_protocol_, protocol,
             [protocol](dbe::TDataSession& s) { s.SetLockProtocol(protocol); });
}

void TLEDRASession::SetPrivateDir(const std::string& folder) {
  StoreLocal(private_dir_, folder,
             [&folder](dbe::TDataSession& s) { s.SetPrivateDirectory(folder); });
}

void TLEDRASession::SetProgressSteps(std::uint16_t steps) {
  // Values above 100 are ignored, not cut: 100 is taken, 101 leaves the old setting.
  if (steps > 100) return;
  StoreLocal(progress_steps_, steps, [steps](dbe::TDataSession& s) { s.SetProgressSteps(steps); });
}

void TLEDRASession::SetStrictChangeDetection(bool on) {
  StoreLocal(strict_change_detection_, on,
             [on](dbe::TDataSession& s) { s.SetStrictChangeDetection(on); });
}

void TLEDRASession::SetSessionType(TSessionType type) { StoreRemote(session_type_, type); }
void TLEDRASession::SetRemoteAddress(const std::string& address) {
  StoreRemote(remote_address_, address);
}
void TLEDRASession::SetRemotePort(std::int32_t port) { StoreRemote(remote_port_, port); }
void TLEDRASession::SetRemoteHost(const std::string& host) { StoreRemote(remote_host_, host); }
void TLEDRASession::SetRemoteService(const std::string& service) {
  StoreRemote(remote_service_, service);
}
void TLEDRASession::SetRemoteUser(const std::string& user) { StoreRemote(remote_user_, user); }
void TLEDRASession::SetRemotePassword(const std::string& password) {
  StoreRemote(remote_password_, password);
}
void TLEDRASession::SetRemoteEncryption(bool on) { StoreRemote(remote_encryption_, on); }
void TLEDRASession::SetRemoteEncryptionPassword(const std::string& password) {
  // Both arguments of StoreRemote must have one type, hence the explicit optional. A password not
  // yet set differs from any given one, even an empty one.
  StoreRemote(remote_encryption_password_, std::optional<std::string>(password));
}
void TLEDRASession::SetRemoteCompression(std::uint8_t level) {
  // Limited before the comparison: a level of 12 becomes 9, and is no change if 9 is already
  // stored.
  const std::uint8_t value = std::min<std::uint8_t>(level, 9);
  StoreLocal(remote_compression_, value, [value](dbe::TDataSession& s) { s.RemoteCompression = value; });
}
void TLEDRASession::SetRemoteTrace(bool on) {
  StoreLocal(remote_trace_, on, [on](dbe::TDataSession& s) { s.RemoteTrace = on; });
}
void TLEDRASession::SetRemotePing(bool on) {
  StoreLocal(remote_ping_, on, [on](dbe::TDataSession& s) { s.SetRemotePing(on); });
}

void TLEDRASession::SetRemoteTimeout(std::uint16_t seconds) {
  // A lower bound, not a default: 10 becomes 60, while 90 stays 90.
  remote_timeout_s_ = std::max<std::uint16_t>(seconds, 60);
}

void TLEDRASession::SetRemotePingInterval(std::uint16_t seconds) {
  // Raised to at least 30 in the same way, so 5 becomes 30.
  remote_ping_interval_s_ = std::max<std::uint16_t>(seconds, 30);
}

// --- Passwords -------------------------------------------------------------------------------

void TLEDRASession::AddPassword(const std::string& password) {
  CheckActive();
  engine_session_->AddPassword(password);
}

void TLEDRASession::RemovePassword(const std::string& password) {
  CheckActive();
  engine_session_->RemovePassword(password);
}

void TLEDRASession::RemoveAllPasswords() {
  CheckActive();
  engine_session_->RemoveAllPasswords();
}

// --- Databases -------------------------------------------------------------------------------

void TLEDRASession::AddDatabase(TLEDRADatabase& database) {
  // Adding a database twice keeps one entry, at its first place; FindDatabase returns the first
  // match in that order.
  if (std::find(databases_.begin(), databases_.end(), &database) == databases_.end()) {
    databases_.push_back(&database);
  }
}

void TLEDRASession::RemoveDatabase(TLEDRADatabase& database) {
  databases_.erase(std::remove(databases_.begin(), databases_.end(), &database), databases_.end());
}

void TLEDRASession::FreeTemporary(TLEDRADatabase& database) {
  const auto it = std::find_if(temporaries_.begin(), temporaries_.end(),
                               [&database](const auto& owned) { return owned.get() == &database; });
  if (it == temporaries_.end()) return;
  // Ownership moves to a local first, so the database is destroyed only after its entry has left
  // temporaries_. A call back into the session from its destructor then meets a consistent list.
  std::unique_ptr<TLEDRADatabase> going = std::move(*it);
  temporaries_.erase(it);
}

namespace {

// A name with a slash or backslash counts as a folder, except for the engine's in-memory
// directory: "data/sales" is a path, "Sales" is not.
bool NamesPath(const std::string& name) {
  return name.find_first_of("/\\") != std::string::npos && !dbe::IsMemoryDirectory(name);
}

bool SameDatabaseName(const std::string& a, const std::string& b) {
  // The second argument, the name searched for, decides how both are compared, so callers must
  // keep the order.
  return NamesPath(b) ? dbe::CompareIgnoreCase(a, b) == 0 : os::Cp1252SameText(a, b);
}

}  // namespace

TLEDRADatabase* TLEDRASession::FindDatabase(const std::string& name) const {
  for (TLEDRADatabase* database : databases_) {
    if (SameDatabaseName(database->DatabaseName(), name)) return database;
  }
  return FindNamedDatabase(name);
}

TLEDRADatabase* TLEDRASession::FindNamedDatabase(const std::string& name) const {
  for (TLEDRADatabase* database : databases_) {
    // Unnamed databases are passed over unless temporary; otherwise a search for an empty name
    // would find a component not set up yet.
    if (database->DatabaseName().empty() && !database->Temporary()) continue;
    if (SameDatabaseName(database->DatabaseName(), name)) return database;
  }
  return nullptr;
}

// Starts the session if needed, then reuses a database of that name or creates a temporary one
// owned by the session. Each successful call adds one use, to be given back through CloseDatabase.
TLEDRADatabase& TLEDRASession::OpenDatabase(const std::string& name) {
  SetActive(true);
  TLEDRADatabase* database = FindDatabase(name);
  TLEDRADatabase* created = nullptr;
  if (database == nullptr) {
    temporaries_.push_back(std::make_unique<TLEDRADatabase>(this));
    created = database = temporaries_.back().get();
  }
  try {
    if (created != nullptr) {
      created->MarkTemporary();
      created->SetDatabaseName(name);
      if (NamesPath(name)) created->SetDirectory(name);
      created->SetKeepConnection(KeepConnections);
    }
    database->Open();
    // Counted only after Open succeeded, so a failed call leaves no use behind.
    database->AddUse();
  } catch (...) {
    // Only a database made by this call is freed; one that was found stays as its owner left it.
    if (created != nullptr) FreeTemporary(*created);
    throw;
  }
  return *database;
}

void TLEDRASession::CloseDatabase(TLEDRADatabase& database) {
  database.ReleaseUse();
  // With two uses, the first close brings the count to 1 and returns; the second reaches 0 and
  // closes, unless the connection is to be kept.
  if (database.UseCount() > 0 || database.KeepConnection()) return;
  if (database.Temporary()) {
    // A temporary database may get here from its own destruction, and freeing it then would delete
    // it twice.
    if (!database.HasState(classlib::csDestroying)) FreeTemporary(database);
  } else {
    database.Close();
  }
}

}  // namespace dbc
