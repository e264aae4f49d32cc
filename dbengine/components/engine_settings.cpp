/*
 * Keeps the engine-wide settings and the list of sessions, and starts and stops the engine. Most
 * settings live directly in the data engine, while a few, such as the engine type and lock file
 * name, are held here and copied to it. Setters refuse a change while the engine is active but
 * accept a value equal to the current one. Stopping closes the registered sessions before the
 * engine shuts down. One lock guards the active state and another the session list and session
 * numbers; SetActive takes them in that order, so code needing both must do the same.
 */
#include "dbengine/components/engine_settings.h"

#include <algorithm>

#include "dbengine/components/component_unit.h"
#include "dbengine/components/session_component.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/files/file_engine.h"
#include "platform/classlib/message_text.h"
#include "platform/os/code_page.h"

namespace dbc {
namespace {

// Returns a reference into the engine, so the same lookup serves reading, changing and resetting.
// The last case breaks out to the final return, which gives every path a result.
std::string& ExtensionOf(dbe::TDataEngine& engine, TTableExtension which) {
  switch (which) {
    case TTableExtension::Data: return engine.DataExtension;
    case TTableExtension::Index: return engine.IndexExtension;
    case TTableExtension::Blob: return engine.BlobExtension;
    case TTableExtension::DataBackup: return engine.DataBackupExtension;
    case TTableExtension::IndexBackup: return engine.IndexBackupExtension;
    case TTableExtension::BlobBackup: return engine.BlobBackupExtension;
    case TTableExtension::DataUpgrade: return engine.DataUpgradeExtension;
    case TTableExtension::IndexUpgrade: return engine.IndexUpgradeExtension;
    case TTableExtension::BlobUpgrade: return engine.BlobUpgradeExtension;
    case TTableExtension::DataTemp: return engine.DataTempExtension;
    case TTableExtension::IndexTemp: return engine.IndexTempExtension;
    case TTableExtension::BlobTemp: break;
  }
  return engine.BlobTempExtension;
}

// The position is the numeric value of TTableExtension, as ResetDefaults casts the index to it.
// Reordering the enum or this list alone would give files the wrong extensions.
constexpr const char* kDefaultExtensions[kTableExtensionCount] = {
    ".dat", ".idx", ".blb", ".dbk", ".ibk", ".bbk", ".dup", ".iup", ".bup", ".dat", ".idx", ".blb"};

}  // namespace

// The result is null if the engine instance is not of this type, so callers have to check it.
TLEDRAEngineInstance* GetLEDRAEngineInstance() {
  return dynamic_cast<TLEDRAEngineInstance*>(dbe::GetEngineInstance());
}

// ResetDefaults clears the events but not the three permanent hooks, so installing them once here
// is enough.
TLEDRAEngineInstance::TLEDRAEngineInstance() {
  InstallPermanentHooks();
  ResetDefaults();
}

TLEDRAEngineInstance::~TLEDRAEngineInstance() {
  try {
    // An exception that left the destructor would terminate the process, so a failed shutdown is
    // swallowed and the sessions are still told below that their registry is gone.
    SetActive(false);
  } catch (...) {
    // Shutting the engine down at the end of the process has no one left to tell.
  }
  std::lock_guard lock(session_list_lock_);
  // The sessions belong to their creators: they only lose their registry here.
  for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) (*it)->RegistryGone();
  sessions_.clear();
}

// The comparison comes first, so assigning the current value is harmless even while the engine
// runs. A real change throws from CheckInactive before the setting is touched.
template <typename Value>
void TLEDRAEngineInstance::Store(Value& setting, Value value) {
  if (value == setting) return;
  CheckInactive();
  setting = value;
}

// Stops the engine first, which is why the fields below can be written directly without
// CheckInactive.
void TLEDRAEngineInstance::ResetDefaults() {
  dbe::TDataEngine& engine = DataEngine();
  SetActive(false);
  engine_type_ = etClient;
  engine.IsServer = false;
  engine.SetSignature(std::string(dbe::kDefaultEngineSignature));
  engine.LargeFileSupport = false;
  filter_record_counts_ = true;
  lock_file_name_ = "ledra.lck";
  engine.LockFileName = lock_file_name_;
  // These values bypass the setters and their lower limits, so a new default must respect them
  // itself; the index buffer size, for example, may not go below 32768.
  engine.MaxDataBufferSize = 32768;
  engine.MaxDataBufferCount = 8192;
  engine.MaxIndexBufferSize = 65536;
  engine.MaxIndexBufferCount = 8192;
  engine.MaxBlobBufferSize = 32768;
  engine.MaxBlobBufferCount = 8192;
  for (int i = 0; i < kTableExtensionCount; ++i) {
    ExtensionOf(engine, static_cast<TTableExtension>(i)) = kDefaultExtensions[i];
  }
  engine.FilterIndexThreshold = 1;
  engine.ReadLockWaitTime = 3;
  engine.ReadLockRetryCount = 32768;
  engine.WriteLockWaitTime = 3;
  engine.WriteLockRetryCount = 32768;
  engine.TransLockWaitTime = 3;
  engine.TransLockRetryCount = 32768;
  engine.MaxReadLockCount = 100;
  server_ = TServerSettings{};
  functions_.Clear();
  ClearHookEvents();
}

bool TLEDRAEngineInstance::GetActive() const {
  std::lock_guard lock(instance_lock_);
  return DataEngine().Active;
}

void TLEDRAEngineInstance::CheckInactive() const {
  if (GetActive()) classlib::DatabaseError("Cannot perform this operation when the engine is active");
}

// GetActive takes instance_lock_ again on the same thread, so the lock must be recursive. Asking
// for the state the engine already has does nothing and raises no event.
void TLEDRAEngineInstance::SetActive(bool active) {
  std::lock_guard lock(instance_lock_);
  if (active == GetActive()) return;
  if (active) {
    // The engine is still inactive here, so the handler can change settings, including the lock
    // file name that Startup is given next.
    if (OnStartup) OnStartup(*this);
    DataEngine().Startup(lock_file_name_);
  } else {
    // Sessions close while the engine is still running. If closing throws, Shutdown and OnShutdown
    // are not reached.
    CloseAllSessions();
    DataEngine().Shutdown();
    if (OnShutdown) OnShutdown(*this);
  }
}

// If Store throws, IsServer is not reached, so the type and the engine's flag stay in agreement.
void TLEDRAEngineInstance::SetEngineType(TEngineType type) {
  Store(engine_type_, type);
  DataEngine().IsServer = type == etServer;
}

const std::string& TLEDRAEngineInstance::EngineSignature() const {
  return DataEngine().Signature();
}

// Follows the same rule as Store, written out because the signature is changed through a method
// and not through a field.
void TLEDRAEngineInstance::SetEngineSignature(const std::string& signature) {
  if (signature == EngineSignature()) return;
  CheckInactive();
  DataEngine().SetSignature(signature);
}

bool TLEDRAEngineInstance::LargeFileSupport() const { return DataEngine().LargeFileSupport; }
void TLEDRAEngineInstance::SetLargeFileSupport(bool on) { Store(DataEngine().LargeFileSupport, on); }

void TLEDRAEngineInstance::SetLockFileName(const std::string& name) {
  Store(lock_file_name_, name);
  DataEngine().LockFileName = lock_file_name_;
}

std::int32_t TLEDRAEngineInstance::MaxTableDataBufferSize() const {
  return DataEngine().MaxDataBufferSize;
}
// The minimum is applied before Store compares. A request for 4096 becomes 8192, and if that is
// already the setting, nothing changes and no error is raised even while active. The other buffer
// setters work alike with their own minimums.
void TLEDRAEngineInstance::SetMaxTableDataBufferSize(std::int32_t size) {
  Store(DataEngine().MaxDataBufferSize, std::max(size, 8192));
}
std::int32_t TLEDRAEngineInstance::MaxTableDataBufferCount() const {
  return DataEngine().MaxDataBufferCount;
}
void TLEDRAEngineInstance::SetMaxTableDataBufferCount(std::int32_t count) {
  Store(DataEngine().MaxDataBufferCount, std::max(count, 16));
}
std::int32_t TLEDRAEngineInstance::MaxTableIndexBufferSize() const {
  return DataEngine().MaxIndexBufferSize;
}
void TLEDRAEngineInstance::SetMaxTableIndexBufferSize(std::int32_t size) {
  Store(DataEngine().MaxIndexBufferSize, std::max(size, 32768));
}
std::int32_t TLEDRAEngineInstance::MaxTableIndexBufferCount() const {
  return DataEngine().MaxIndexBufferCount;
}
void TLEDRAEngineInstance::SetMaxTableIndexBufferCount(std::int32_t count) {
  Store(DataEngine().MaxIndexBufferCount, std::max(count, 8));
}
std::int32_t TLEDRAEngineInstance::MaxTableBlobBufferSize() const {
  return DataEngine().MaxBlobBufferSize;
}
void TLEDRAEngineInstance::SetMaxTableBlobBufferSize(std::int32_t size) {
  Store(DataEngine().MaxBlobBufferSize, std::max(size, 8192));
}
std::int32_t TLEDRAEngineInstance::MaxTableBlobBufferCount() const {
  return DataEngine().MaxBlobBufferCount;
}
void TLEDRAEngineInstance::SetMaxTableBlobBufferCount(std::int32_t count) {
  Store(DataEngine().MaxBlobBufferCount, std::max(count, 32));
}

const std::string& TLEDRAEngineInstance::TableExtension(TTableExtension which) const {
  return ExtensionOf(DataEngine(), which);
}

void TLEDRAEngineInstance::SetTableExtension(TTableExtension which,
                                             const std::string& extension) {
  std::string& setting = ExtensionOf(DataEngine(), which);
  if (extension == setting) return;
  CheckInactive();
  // This check must come before front(), which is undefined on an empty string. A missing dot is
  // added, so "dat" is stored as ".dat".
  if (extension.empty()) classlib::DatabaseError("A table file extension cannot be empty");
  setting = extension.front() == '.' ? extension : "." + extension;
}

bool TLEDRAEngineInstance::CreateTempTablesInDatabase() const {
  return DataEngine().CreateTempTablesInDatabase;
}
void TLEDRAEngineInstance::SetCreateTempTablesInDatabase(bool on) {
  Store(DataEngine().CreateTempTablesInDatabase, on);
}

std::uint8_t TLEDRAEngineInstance::TableFilterIndexThreshhold() const {
  return DataEngine().FilterIndexThreshold;
}
// A value above 100 is replaced by the current setting, so Store sees no change: 101 is ignored
// silently, even while the engine is active.
void TLEDRAEngineInstance::SetTableFilterIndexThreshhold(std::uint8_t percent) {
  std::uint8_t& setting = DataEngine().FilterIndexThreshold;
  Store(setting, percent > 100 ? setting : percent);
}

std::uint16_t TLEDRAEngineInstance::TableReadLockWaitTime() const {
  return DataEngine().ReadLockWaitTime;
}
void TLEDRAEngineInstance::SetTableReadLockWaitTime(std::uint16_t wait_ms) {
  Store(DataEngine().ReadLockWaitTime, wait_ms);
}
std::uint16_t TLEDRAEngineInstance::TableReadLockRetryCount() const {
  return DataEngine().ReadLockRetryCount;
}
void TLEDRAEngineInstance::SetTableReadLockRetryCount(std::uint16_t count) {
  Store(DataEngine().ReadLockRetryCount, count);
}
std::uint16_t TLEDRAEngineInstance::TableWriteLockWaitTime() const {
  return DataEngine().WriteLockWaitTime;
}
void TLEDRAEngineInstance::SetTableWriteLockWaitTime(std::uint16_t wait_ms) {
  Store(DataEngine().WriteLockWaitTime, wait_ms);
}
std::uint16_t TLEDRAEngineInstance::TableWriteLockRetryCount() const {
  return DataEngine().WriteLockRetryCount;
}
void TLEDRAEngineInstance::SetTableWriteLockRetryCount(std::uint16_t count) {
  Store(DataEngine().WriteLockRetryCount, count);
}
std::uint16_t TLEDRAEngineInstance::TableTransLockWaitTime() const {
  return DataEngine().TransLockWaitTime;
}
void TLEDRAEngineInstance::SetTableTransLockWaitTime(std::uint16_t wait_ms) {
  Store(DataEngine().TransLockWaitTime, wait_ms);
}
std::uint16_t TLEDRAEngineInstance::TableTransLockRetryCount() const {
  return DataEngine().TransLockRetryCount;
}
void TLEDRAEngineInstance::SetTableTransLockRetryCount(std::uint16_t count) {
  Store(DataEngine().TransLockRetryCount, count);
}
std::uint16_t TLEDRAEngineInstance::TableMaxReadLockCount() const {
  return DataEngine().MaxReadLockCount;
}
void TLEDRAEngineInstance::SetTableMaxReadLockCount(std::uint16_t count) {
  std::uint16_t& setting = DataEngine().MaxReadLockCount;
  // Zero is never stored, but it counts as a change: with a setting of 100, passing 0 raises an
  // error while the engine is active and is ignored otherwise.
  if (count == setting) return;
  CheckInactive();
  if (count != 0) setting = count;
}

void TLEDRAEngineInstance::SetServerSettings(const TServerSettings& settings) {
  Store(server_, settings);
}

// --- Session registry ----------------------------------------------------------------------

void TLEDRAEngineInstance::RegisterSession(TLEDRASession& session) {
  std::lock_guard lock(session_list_lock_);
  sessions_.push_back(&session);
}

// Compares addresses only, and a session that is not in the list is ignored.
void TLEDRAEngineInstance::UnregisterSession(TLEDRASession& session) {
  std::lock_guard lock(session_list_lock_);
  sessions_.erase(std::remove(sessions_.begin(), sessions_.end(), &session), sessions_.end());
}

void TLEDRAEngineInstance::CloseAllSessions() {
  std::lock_guard lock(session_list_lock_);
  // The loop walks a copy, newest first, because closing a session can remove entries from
  // sessions_. Each pointer is looked up in the live list before use, since a removed one may
  // already be freed; the lookup itself does not dereference it.
  const std::vector<TLEDRASession*> sessions = sessions_;
  for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
    // Stopping a session frees the wrappers the engine hooks made for its engine session.
    if (std::find(sessions_.begin(), sessions_.end(), *it) == sessions_.end()) continue;
    (*it)->SetActive(false);
  }
}

// Returns a copy, so the caller can loop without the lock. The pointers are not owned and can
// outlive their sessions.
std::vector<TLEDRASession*> TLEDRAEngineInstance::Sessions() const {
  std::lock_guard lock(session_list_lock_);
  return sessions_;
}

// An empty name means the default session. Otherwise the first match in order of registration
// wins, and null means there is none.
TLEDRASession* TLEDRAEngineInstance::FindSession(const std::string& name) {
  if (name.empty()) return GetDefaultSession();
  std::lock_guard lock(session_list_lock_);
  for (TLEDRASession* session : sessions_) {
    if (os::Cp1252SameText(session->SessionName(), name)) return session;
  }
  return nullptr;
}

TLEDRASession& TLEDRAEngineInstance::GetSession(const std::string& name) {
  TLEDRASession* session = FindSession(name);
  // DatabaseError has to throw here, as the next line dereferences the pointer.
  if (session == nullptr) classlib::DatabaseError("Session name '%s' is not valid", {name});
  return *session;
}

// Hands out the lowest free number, starting at 0. With numbers 0 and 2 in use it returns 1; with
// 0 and 1 in use it adds a slot and returns 2.
std::int32_t TLEDRAEngineInstance::AllocateSessionNumber() {
  std::lock_guard lock(session_list_lock_);
  const auto free = std::find(session_numbers_.begin(), session_numbers_.end(), false);
  // Worked out before push_back, which may move the vector's storage and invalidate the iterator.
  const auto number = static_cast<std::int32_t>(free - session_numbers_.begin());
  if (free == session_numbers_.end()) {
    session_numbers_.push_back(true);
  } else {
    *free = true;
  }
  return number;
}

void TLEDRAEngineInstance::ReleaseSessionNumber(std::int32_t number) {
  std::lock_guard lock(session_list_lock_);
  // Numbers that were never handed out, including negative ones, are ignored. The slot stays in
  // the vector and is marked free for the next session.
  if (number >= 0 && static_cast<std::size_t>(number) < session_numbers_.size()) {
    session_numbers_[static_cast<std::size_t>(number)] = false;
  }
}

}  // namespace dbc
