/*
 * Connects a named database component to a folder that the engine session opens and owns. The
 * component belongs to at most one session at a time; JoinSession keeps both sides of that link in
 * step, and ResolveSession finds the session by name. directory_handle_ is the connected state:
 * DoConnect or AttachToDirectory sets it, DoDisconnect or SessionGone clears it, and transactions,
 * backup and restore go straight to it. Name, folder and session can change only while it is null,
 * except during form loading, when values are stored unchecked.
 */
#include "dbengine/components/database_component.h"

#include <memory>

#include "dbengine/components/query_component.h"

#include <algorithm>

#include "dbengine/components/component_unit.h"
#include "dbengine/components/engine_component.h"
#include "dbengine/components/session_component.h"
#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/files/engine_paths.h"
#include "platform/classlib/data_set.h"
#include "platform/classlib/message_text.h"
#include "platform/os/files.h"

namespace dbc {
namespace {

// Backslashes in stored names and folders are delimiters too.
std::string WithSlashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

bool HasPath(const std::string& name) { return name.find('/') != std::string::npos; }

// Keeps at least one character: "data//" becomes "data", but "/" stays "/".
std::string WithoutTrailingDelimiters(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Joins the parts of a path into one plain name: "data/sales" becomes "datasales".
std::string WithoutDelimiters(std::string name) {
  name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
  return name;
}

// Adapts the directory's progress and log reports to the component's events.
struct BackupEvents {
  TLEDRADatabase* database;
  const TSteppedProgressEvent* progress;
  const TLogEvent* log;

  static void Progress(void* user_data, const std::string& text, std::int32_t percent) {
    auto* self = static_cast<BackupEvents*>(user_data);
    // An event without a handler is skipped. The percentage is clamped before the cast to an
    // unsigned type: 130 becomes 100 and -5 becomes 0, where a bare cast would turn -5 into 65531.
    if (*self->progress) {
      (*self->progress)(*self->database, text, static_cast<std::uint16_t>(std::clamp(percent, 0, 100)));
    }
  }
  static void Log(void* user_data, const std::string& text) {
    auto* self = static_cast<BackupEvents*>(user_data);
    if (*self->log) (*self->log)(*self->database, text);
  }
};

// Installs the adapters on the directory and removes them however the operation ends.
class ScopedBackupCallbacks {
 public:
  ScopedBackupCallbacks(dbe::TDataDirectory& directory, BackupEvents& events)
      : directory_(directory) {
    directory_.SetProgressCallback(&events, &BackupEvents::Progress);
    directory_.SetLogCallback(&events, &BackupEvents::Log);
  }
  ~ScopedBackupCallbacks() {
    directory_.SetProgressCallback(nullptr, nullptr);
    directory_.SetLogCallback(nullptr, nullptr);
  }
  // Not copyable, because a copy's destructor would remove the callbacks while the original still
  // needs them.
  ScopedBackupCallbacks(const ScopedBackupCallbacks&) = delete;
  ScopedBackupCallbacks& operator=(const ScopedBackupCallbacks&) = delete;

 private:
  dbe::TDataDirectory& directory_;
};

}  // namespace

TLEDRADatabase::TLEDRADatabase(classlib::TComponent* owner)
    : classlib::TCustomConnection(owner) {
  TLEDRASession* session = dynamic_cast<TLEDRASession*>(owner);
  if (session == nullptr) session = GetDefaultSession();
  // With no default session either, the component simply stays without a session until
  // ResolveSession finds one.
  JoinSession(session);
  if (session_ != nullptr) session_name_ = session_->SessionName();
}

TLEDRADatabase::~TLEDRADatabase() {
  Destroying();
  try {
    // Closing has to happen in this destructor: once it has finished, a virtual call from the base
    // class no longer reaches DoDisconnect here. It also has to precede JoinSession(nullptr),
    // because DoDisconnect returns the directory through session_.
    Close();
  } catch (...) {
    // The directory is handed back to its session whatever the engine reports.
  }
  JoinSession(nullptr);
}

std::string TLEDRADatabase::EngineVersion() const { return kEngineVersion; }

// Leaves the old session completely before entering the new one, so the component is never listed
// in two. Null only leaves. The free notification is what brings the session's removal to
// Notification.
void TLEDRADatabase::JoinSession(TLEDRASession* session) {
  if (session == session_) return;
  if (session_ != nullptr) {
    session_->RemoveDatabase(*this);
    RemoveFreeNotification(session_);
  }
  session_ = session;
  if (session_ != nullptr) {
    FreeNotification(session_);
    session_->AddDatabase(*this);
  }
}

// Only drops the pointers and counters. Nothing is closed through the handle, since it is already
// dangling here; a call from a session other than the current one is ignored.
void TLEDRADatabase::SessionGone(TLEDRASession& session) {
  if (&session != session_) return;
  directory_handle_ = nullptr;  // the engine session freed it
  attached_ = false;
  use_count_ = 0;
  session_ = nullptr;
}

void TLEDRADatabase::Notification(classlib::TComponent* component,
                                  classlib::TOperation operation) {
  classlib::TCustomConnection::Notification(component, operation);
  if (operation != classlib::opRemove || component != session_) return;
  // The default session is left out, since the fallback below would join the very session that is
  // going.
  if (session_ == GetDefaultSession()) return;
  try {
    // Closes while session_ is still set, so that data sets are closed and the directory goes back
    // through its engine session.
    Close();
  } catch (...) {
    // The session is going: its directories go with it.
  }
  // Kept as a reference because SessionGone sets session_ to null.
  TLEDRASession& gone = *session_;
  gone.RemoveDatabase(*this);
  SessionGone(gone);
  session_name_.clear();
  if (!HasState(classlib::csDestroying)) JoinSession(GetDefaultSession());
}

// --- Properties ------------------------------------------------------------------------------

void TLEDRADatabase::CheckConnected() const {
  if (directory_handle_ == nullptr) {
    classlib::DatabaseError("Cannot perform this operation on a closed database");
  }
}

void TLEDRADatabase::CheckDisconnected() const {
  if (directory_handle_ != nullptr) {
    classlib::DatabaseError("Cannot perform this operation on an open database");
  }
}

// A temporary database may go without a name.
void TLEDRADatabase::CheckDatabaseName() const {
  if (database_name_.empty() && !temporary_) classlib::DatabaseError("Database name is missing");
}

// Clears the way for a name in the current session. An unused temporary database holding it is
// freed, so the name can be taken over; a regular one, or a temporary one with a use count of 1 or
// more, raises the error. An empty name or a missing session passes unchecked.
void TLEDRADatabase::CheckDatabaseNameUnique(const std::string& name) {
  if (name.empty() || session_ == nullptr) return;
  TLEDRADatabase* other = session_->FindNamedDatabase(name);
  if (other == nullptr || other == this) return;
  if (!other->Temporary() || other->UseCount() > 0) {
    classlib::DatabaseError("Database name '%s' already exists", {name});
  }
  session_->FreeTemporary(*other);
}

void TLEDRADatabase::SetDatabaseName(const std::string& name) {
  const std::string value = WithSlashes(name);
  // While a form loads, the session may not be known yet, so the name is stored as it is. Loaded
  // or DoConnect later checks its uniqueness through ResolveSession.
  if (HasState(classlib::csReading)) {
    database_name_ = value;
    return;
  }
  if (value == database_name_) return;
  CheckDisconnected();
  // Only temporary databases may carry a path as their name; "data/sales" is refused on any other.
  if (!value.empty() && !temporary_ && HasPath(value)) {
    classlib::DatabaseError("Database name '%s' is not valid", {value});
  }
  CheckDatabaseNameUnique(value);
  database_name_ = value;
}

void TLEDRADatabase::SetDirectory(const std::string& folder) {
  std::string value = WithSlashes(folder);
  if (HasState(classlib::csReading)) {
    directory_ = value;
    return;
  }
  value = WithoutTrailingDelimiters(value);
  if (value == directory_) return;
  CheckDisconnected();
  directory_ = value;
}

void TLEDRADatabase::SetKeepConnection(bool on) {
  if (on == keep_connection_) return;
  keep_connection_ = on;
  // With uses left the connection stays open; turning the property off then only records the
  // setting.
  if (!on && use_count_ == 0) Close();
}

void TLEDRADatabase::SetKeepTablesOpen(bool on) {
  CheckDisconnected();
  keep_tables_open_ = on;
}

void TLEDRADatabase::SetSessionName(const std::string& name) {
  if (HasState(classlib::csReading)) {
    session_name_ = name;
    return;
  }
  if (name == session_name_) return;
  CheckDisconnected();
  session_name_ = name;
  ResolveSession(false);
}

void TLEDRADatabase::ResolveSession(bool activating) {
  if (HasState(classlib::csDestroying)) return;
  TLEDRAEngineInstance* settings = GetLEDRAEngineInstance();
  if (settings == nullptr) classlib::DatabaseError("No engine component exists");
  // Activating asks for the session with GetSession, which yields a reference; otherwise the
  // session is only looked up, and when the lookup finds none the component stays in the session
  // it has.
  TLEDRASession* session =
      activating ? &settings->GetSession(session_name_) : settings->FindSession(session_name_);
  if (session != nullptr && session != session_) JoinSession(session);
  try {
    // Checked after joining, because the name must be unique in the new session. On a clash the
    // component remains in that session but loses its name, so it cannot be left there as a
    // duplicate.
    CheckDatabaseNameUnique(database_name_);
  } catch (...) {
    database_name_.clear();
    throw;
  }
  if (activating && session_ != nullptr) session_->SetActive(true);
}

void TLEDRADatabase::Loaded() {
  classlib::TCustomConnection::Loaded();
  // When the form asks for a connected database, resolving is left to DoConnect, which does it
  // with activation.
  if (!StreamedConnected()) ResolveSession(false);
}

// --- Connecting ------------------------------------------------------------------------------

void TLEDRADatabase::DoConnect() {
  // Repeated connects keep the open directory.
  if (directory_handle_ != nullptr) return;
  CheckDatabaseName();
  ResolveSession(true);
  if (session_ == nullptr) classlib::DatabaseError("Session name '%s' is not valid", {session_name_});
  session_->SetActive(true);
  // The session is activated first because its engine session is dereferenced here.
  dbe::TDataSession& engine_session = *session_->EngineSession();
  const std::string name = WithoutDelimiters(database_name_);
  // An in-memory database has no folder, so Directory is ignored and the folder check below is
  // skipped.
  const std::string folder = dbe::IsMemoryDirectory(database_name_) ? std::string() : directory_;
  // The engine would open a missing folder as a read-only database without any table; the
  // caller asked for a folder that is not there.
  if (!folder.empty() && !engine_session.IsRemote() && !os::IsDirectory(folder)) {
    engine_session.DataEngine().RaiseError(dbe::LEDRA_OSENOENT, {.TableName = folder});
  }
  directory_handle_ = engine_session.OpenDirectory(name, folder, keep_tables_open_ ? 1 : 0,
                                                   false, false);
}

// Takes name and folder from the directory without the checks of the setters. attached_ makes
// DoDisconnect forget the handle instead of closing the directory.
void TLEDRADatabase::AttachToDirectory(dbe::TDataDirectory& directory) {
  CheckDisconnected();
  directory_handle_ = &directory;
  attached_ = true;
  database_name_ = directory.Name();
  directory_ = WithoutTrailingDelimiters(directory.Path());
}

void TLEDRADatabase::DoDisconnect() {
  if (directory_handle_ == nullptr) return;
  // Works on a copy, because a data set that closes can unregister itself from the connection's
  // list. The data sets are closed last to first, while the directory is still open.
  const std::vector<classlib::TDataSet*> data_sets = DataSets();
  for (auto it = data_sets.rbegin(); it != data_sets.rend(); ++it) (*it)->Close();
  dbe::TDataDirectory* directory = directory_handle_;
  // The state is cleared before the engine call, so the component already counts as disconnected
  // if CloseDirectory raises an error.
  directory_handle_ = nullptr;
  use_count_ = 0;
  if (attached_) {
    attached_ = false;  // the directory is its opener's
    return;
  }
  if (session_ != nullptr && session_->EngineSession() != nullptr) {
    session_->EngineSession()->CloseDirectory(directory, false);
  }
}

// --- Transactions ----------------------------------------------------------------------------

bool TLEDRADatabase::InTransaction() const {
  return directory_handle_ != nullptr && directory_handle_->InTransaction;
}

void TLEDRADatabase::StartTransaction(const std::vector<std::string>& table_names) {
  CheckConnected();
  if (directory_handle_->InTransaction) {
    classlib::DatabaseError("Database '%s' already has an active transaction", {database_name_});
  }
  // The event runs before the engine starts the transaction, so a handler that throws prevents it.
  // OnCommit and OnRollback run only after the engine has succeeded.
  if (OnStartTransaction) OnStartTransaction(*this);
  directory_handle_->StartTransaction(false, table_names);
}

void TLEDRADatabase::Commit(bool flush) {
  CheckConnected();
  if (!directory_handle_->InTransaction) {
    classlib::DatabaseError("Database '%s' has no active transaction", {database_name_});
  }
  directory_handle_->CommitTransaction(flush, true, false);
  if (OnCommit) OnCommit(*this);
}

void TLEDRADatabase::Rollback() {
  CheckConnected();
  if (!directory_handle_->InTransaction) {
    classlib::DatabaseError("Database '%s' has no active transaction", {database_name_});
  }
  directory_handle_->RollbackTransaction(false);
  if (OnRollback) OnRollback(*this);
}

// Calls the directory itself rather than Commit or Rollback, which also bypasses overrides of
// those virtual methods.
void TLEDRADatabase::EndTransaction(bool commit) {
  CheckConnected();
  if (!directory_handle_->InTransaction) {
    classlib::DatabaseError("Database '%s' has no active transaction", {database_name_});
  }
  if (commit) {
    directory_handle_->CommitTransaction(true, true, false);
  } else {
    directory_handle_->RollbackTransaction(false);
  }
}

// --- Backup and restore ----------------------------------------------------------------------

bool TLEDRADatabase::Backup(const std::string& backup_file_name, const std::string& description,
                            std::uint8_t compression_level,
                            const std::vector<std::string>& table_names) {
  CheckConnected();
  // events must be declared before callbacks: locals are destroyed in reverse order, so the
  // directory lets go of the pointer before the struct it points to disappears. The struct refers
  // to the component's event members and does not copy them.
  BackupEvents events{this, &OnBackupProgress, &OnBackupLog};
  ScopedBackupCallbacks callbacks(*directory_handle_, events);
  return directory_handle_->Backup(backup_file_name, description, table_names, compression_level,
                                   static_cast<bool>(OnBackupProgress),
                                   static_cast<bool>(OnBackupLog));
}

void TLEDRADatabase::SnapshotForBackup(const std::string& staging_folder,
                                       const std::string& description,
                                       const std::vector<std::string>& table_names,
                                       dbe::TBackupSnapshot& snapshot) {
  CheckConnected();
  directory_handle_->SnapshotForBackup(staging_folder, description, table_names, snapshot);
}

bool TLEDRADatabase::Restore(const std::string& backup_file_name,
                             const std::vector<std::string>& table_names) {
  CheckConnected();
  BackupEvents events{this, &OnRestoreProgress, &OnRestoreLog};
  ScopedBackupCallbacks callbacks(*directory_handle_, events);
  // The two flags tell the directory whether progress and log handlers are assigned.
  return directory_handle_->Restore(backup_file_name, table_names,
                                    static_cast<bool>(OnRestoreProgress),
                                    static_cast<bool>(OnRestoreLog));
}

// The reason lives in the directory, so it has to be read before the database is closed.
std::exception_ptr TLEDRADatabase::LastMaintenanceFailure() const {
  return directory_handle_ != nullptr ? directory_handle_->LastMaintenanceFailure() : nullptr;
}

std::int32_t TLEDRADatabase::Execute(const std::string& sql, const TLEDRAParams* params,
                                     TLEDRAQuery* query) {
  Open();
  std::unique_ptr<TLEDRAQuery> own;
  if (query == nullptr) {
    own = std::make_unique<TLEDRAQuery>();
    query = own.get();
  }
  // A query passed in is closed and rebound: its session, database and SQL text are overwritten
  // and stay that way after the call.
  query->Close();
  query->SetSessionName(session_name_);
  query->SetDatabaseName(database_name_);
  query->SQL().SetText(sql);
  // Values are assigned after the text is set, so they go to the parameters of this statement.
  if (params != nullptr) query->Params().AssignValues(*params);
  query->ExecSQL();
  // Read before own is destroyed at the end of the method.
  return query->RowsAffected();
}

}  // namespace dbc
