// The database component: one database folder (Directory) under a name (DatabaseName) inside a
// session. Connecting opens the folder through the session's engine session; disconnecting
// closes the datasets that use it first. It runs transactions over all tables or a list of
// them, and backs several tables up into one file and restores them. GUI thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "dbengine/components/progress_events.h"
#include "platform/classlib/custom_connection.h"

namespace dbe {
class TDataDirectory;
struct TBackupSnapshot;
}

namespace dbc {

class TLEDRAParams;
class TLEDRAQuery;
class TLEDRASession;

class TLEDRADatabase : public classlib::TCustomConnection {
 public:
  // The session is the owner when the owner is a session component, else the default session.
  explicit TLEDRADatabase(classlib::TComponent* owner = nullptr);
  ~TLEDRADatabase() override;

  std::string EngineVersion() const;
  const std::string& DatabaseName() const { return database_name_; }
  // "Database name '%s' is not valid" for a name with a folder path on a database that is not
  // temporary; "Database name '%s' already exists" in the same session.
  void SetDatabaseName(const std::string& name);
  const std::string& Directory() const { return directory_; }
  // Backslashes are folder delimiters; trailing delimiters are dropped outside form loading.
  void SetDirectory(const std::string& folder);
  bool KeepConnection() const { return keep_connection_; }
  // Off with no uses left closes the database.
  void SetKeepConnection(bool on);
  bool KeepTablesOpen() const { return keep_tables_open_; }
  void SetKeepTablesOpen(bool on);
  const std::string& SessionName() const { return session_name_; }
  void SetSessionName(const std::string& name);
  TLEDRASession* Session() const { return session_; }
  void Loaded() override;

  // Made by a session's OpenDatabase; lives while in use unless the session keeps connections.
  bool Temporary() const { return temporary_; }
  void MarkTemporary() { temporary_ = true; }
  std::int32_t UseCount() const { return use_count_; }
  void AddUse() { ++use_count_; }
  void ReleaseUse() {
    if (use_count_ > 0) --use_count_;
  }
  // The open folder while connected.
  dbe::TDataDirectory* Handle() const { return directory_handle_; }
  // Makes this (disconnected) component the view of a directory the engine core opened (a
  // trigger's): connected at once, named after the directory, which it never closes.
  void AttachToDirectory(dbe::TDataDirectory& directory);

  // --- Transactions -------------------------------------------------------------------------
  // No table names: every table, those opened later too.
  virtual void StartTransaction(const std::vector<std::string>& table_names = {});
  virtual void Commit(bool flush = true);
  virtual void Rollback();
  bool InTransaction() const;
  // Commits (with a flush) or rolls back the open transaction without the commit and rollback
  // events: "Database '%s' has no active transaction" when none is open.
  void EndTransaction(bool commit);

  // --- Backup and restore -------------------------------------------------------------------
  // Compression 0-9. True on success; failures are reported through the log event.
  bool Backup(const std::string& backup_file_name, const std::string& description,
              std::uint8_t compression_level, const std::vector<std::string>& table_names);
  bool Restore(const std::string& backup_file_name, const std::vector<std::string>& table_names);
  // Why the last Backup or Restore gave false, while the database stays connected; empty when
  // it did not, or when the reason is not known here (a remote database).
  std::exception_ptr LastMaintenanceFailure() const;
  // The snapshot half of a backup written off the GUI thread (dbengine/core/maintenance/
  // backup_snapshot.h); raises the engine's error.
  void SnapshotForBackup(const std::string& staging_folder, const std::string& description,
                         const std::vector<std::string>& table_names,
                         dbe::TBackupSnapshot& snapshot);

  // --- SQL ----------------------------------------------------------------------------------
  // Connects and runs the SQL text through the given query component (or one of its own),
  // with the parameters' values when given; the rows it affected.
  std::int32_t Execute(const std::string& sql, const TLEDRAParams* params = nullptr,
                       TLEDRAQuery* query = nullptr);

  void CheckConnected() const;
  void CheckDisconnected() const;
  void CheckDatabaseName() const;

  TSteppedProgressEvent OnBackupProgress, OnRestoreProgress;
  TLogEvent OnBackupLog, OnRestoreLog;
  classlib::TNotifyEvent OnStartTransaction, OnCommit, OnRollback;

  // The session went first.
  void SessionGone(TLEDRASession& session);
  // Joins the session its SessionName names (made active when activating) and checks that its
  // name is unique there.
  void ResolveSession(bool activating);

 protected:
  void DoConnect() override;
  void DoDisconnect() override;
  bool GetConnected() override { return directory_handle_ != nullptr; }
  void Notification(classlib::TComponent* component, classlib::TOperation operation) override;

 private:
  void CheckDatabaseNameUnique(const std::string& name);
  void JoinSession(TLEDRASession* session);

  std::string database_name_;
  std::string directory_;
  bool keep_connection_ = true;
  bool keep_tables_open_ = false;
  std::string session_name_;
  TLEDRASession* session_ = nullptr;
  bool temporary_ = false;
  std::int32_t use_count_ = 0;
  dbe::TDataDirectory* directory_handle_ = nullptr;  // owned by the engine session
  bool attached_ = false;
};

}  // namespace dbc
