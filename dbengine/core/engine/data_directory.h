// One open database of a session: a folder on disk, the in-memory database "Memory", or a
// database on a server for a remote session. It owns the shared states of the tables in use
// (sorted by name, letter case ignored) and the lock file, registers the cursors and statements
// that work in it, creates, opens, releases, renames and deletes tables, and runs transactions
// over all its tables or over a list of them. The session counts its open calls in UseCount and
// frees the directory at the last close. A remote session's directory sends its table list,
// table test and transactions to the server; its tables' files are the server's.
// Used from one thread at a time.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/core/base/safe_object.h"
#include "dbengine/core/engine/component_attachment.h"
#include "dbengine/core/engine/engine_hooks.h"

namespace dbe {

class TDataDirectoryLocks;
class TDataSession;
class TDataTable;
class TDirectoryClient;
struct TBackupSnapshot;
struct TTableDefinition;

// Backup and restore report their progress (a text and a whole percentage) and log lines.
using TDirectoryProgressCallback = void(void* user_data, const std::string& text,
                                        std::int32_t percent);
using TDirectoryLogCallback = void(void* user_data, const std::string& text);

class TDataDirectory : public TSafeObject {
 public:
  // Names are cut to this many characters.
  static constexpr std::int32_t kMaxNameLength = 60;

  // path: the folder with its trailing delimiter, as the session passes it; empty for a
  // server-side directory of a remote session.
  TDataDirectory(TDataSession& session, std::string path, const std::string& name);
  // Rolls an open transaction back, closes every registered cursor and statement and frees
  // the table states.
  ~TDataDirectory() override;

  TDataSession& Session() const { return *session_; }
  const std::string& Name() const { return name_; }
  // The component layer's wrapper of this directory (hooks make it); freed first on destruction.
  std::unique_ptr<TComponentAttachment> ComponentAttachment;
  const std::string& Path() const { return path_; }
  // The name for a remote or server-side session; else Path without its trailing delimiter.
  std::string GetPath() const;
  // Name is "Memory", in any letter case.
  bool IsMemory() const;
  // The names of the tables present (their data files), without extension or folder.
  void GetTableNames(std::vector<std::string>& list) const;
  // The lock file of a local session's directory; nullptr for a remote one.
  TDataDirectoryLocks* Locks() const { return locks_.get(); }
  // No table state, registered cursor or statement, transaction or installed callback: closing
  // the directory now would release nothing but its lock file.
  bool Unused() const;

  // --- Registered cursors and statements -----------------------------------------------------
  void AddCursor(TDirectoryClient* cursor);
  void RemoveCursor(TDirectoryClient* cursor);
  void AddStatement(TDirectoryClient* statement);
  void RemoveStatement(TDirectoryClient* statement);
  const std::vector<TDirectoryClient*>& Cursors() const { return cursors_; }
  const std::vector<TDirectoryClient*>& Statements() const { return statements_; }

  // --- Tables --------------------------------------------------------------------------------
  // The state of the name (its first 60 characters, blanks trimmed, letter case ignored), or
  // nullptr.
  TDataTable* FindTable(const std::string& name) const;
  const std::vector<std::unique_ptr<TDataTable>>& Tables() const { return tables_; }
  // A state of the name, or (unless open_only) its data file. The name may carry the data
  // extension (the temporary one when temporary).
  bool TableExists(const std::string& name, bool open_only, bool temporary) const;
  // The first five digits of the thread id and the first number n whose temporary table does
  // not exist, with the data extension.
  std::string GetTempTableName() const;
  // 11013 on a read-only directory or for a table in use.
  TDataTable& CreateTable(const std::string& name, const TTableDefinition& definition,
                          bool temporary);
  // The flags are the opening cursor's; statement_source equal to statement_result (plain
  // cursors: both nullptr) adds a reference. 11013 for an exclusive request on a table in use
  // or a request on a table open exclusively.
  TDataTable& OpenTable(const std::string& name, const std::string& display_name, bool exclusive,
                        bool temporary, const TDirectoryClient* statement_result,
                        const TDirectoryClient* statement_source, bool not_counted,
                        bool check_headers);
  // 11010 for a state the directory does not hold.
  void ReleaseTable(TDataTable& table, bool discard, bool not_counted,
                    const TDirectoryClient* statement_source,
                    const TDirectoryClient* statement_result);
  // 11013 on a read-only directory or for a table in use.
  void RenameTable(const std::string& old_name, TDataDirectory& target, bool to_upgrade_names,
                   const std::string& new_name);
  void DeleteTable(const std::string& name);

  // --- Transactions --------------------------------------------------------------------------
  // names: the tables of a limited transaction (a data extension is ignored); empty: every
  // table, those opened later included.
  void StartTransaction(bool skip_server, const std::vector<std::string>& names = {});
  // A failed commit raises and leaves the transaction open with the changes not yet written;
  // tables already committed stay committed.
  void CommitTransaction(bool flush_to_disk, bool end, bool skip_server);
  void RollbackTransaction(bool skip_server);
  // Commits (flush to disk, end) an active transaction.
  void CommitBeforeMaintenance();

  // --- Callbacks of backup and restore (nullptr removes one) ---------------------------------
  void SetProgressCallback(void* user_data, TDirectoryProgressCallback* callback) {
    progress_callback_ = {user_data, callback};
  }
  void SetLogCallback(void* user_data, TDirectoryLogCallback* callback) {
    log_callback_ = {user_data, callback};
  }
  // Nothing without a callback.
  void ReportProgress(const std::string& text, std::int32_t percent) const {
    if (progress_callback_.Installed()) {
      progress_callback_.Function(progress_callback_.UserData, text, percent);
    }
  }
  void ReportLog(const std::string& text) const {
    if (log_callback_.Installed()) log_callback_.Function(log_callback_.UserData, text);
  }

  // --- Backup and restore (defined in the maintenance layer) ----------------------------------
  // Copies the tables' files into one backup file (compression level 0-9). Every failure is
  // logged and gives false; a failed backup leaves no backup file.
  bool Backup(const std::string& backup_file_name, const std::string& description,
              const std::vector<std::string>& table_names, std::uint8_t compression_level,
              bool progress_wanted, bool log_wanted);
  // The first half of a backup written later off this thread (backup_snapshot.h): the tables'
  // files kept as they are while no session writes to the directory (their bytes that this
  // process overwrites while the snapshot lives preserved into a side file in staging_folder;
  // a file that is no operating-system file copied there), with the backup's header.
  // staging_folder ends with a delimiter; the files made there must be new. Raises on failure,
  // keeping nothing; local directories only.
  void SnapshotForBackup(const std::string& staging_folder, const std::string& description,
                         const std::vector<std::string>& table_names, TBackupSnapshot& snapshot);
  // Describes a backup file without restoring it; any failure gives false.
  bool GetBackupInfo(const std::string& backup_file_name, std::string& description,
                     double& backup_date_time, std::vector<std::string>& table_names);
  // Restores the listed tables that the backup holds. Every failure is logged and gives false;
  // tables restored before it stay restored.
  bool Restore(const std::string& backup_file_name, const std::vector<std::string>& table_names,
               bool progress_wanted, bool log_wanted);
  // The progress of copying one table file, as a step text for the progress callback.
  void ReportBackupProgress(const std::string& file_name, std::int32_t percent) const;
  // Why the last Backup or Restore gave false: the error it logged. Empty after one that
  // succeeded, and after a remote one, whose server keeps the error.
  const std::exception_ptr& LastMaintenanceFailure() const { return last_maintenance_failure_; }

  // The directory's handle on the server (remote sessions).
  std::uint32_t RemoteHandle = 0;
  // In a database server's session: the user's rights on this database, as the server gave them.
  std::uint32_t Rights = 0;
  // Tables can be read but not created, renamed or deleted: locking is impossible (the lock
  // file could not be created or opened, or is read-only).
  bool ReadOnly = false;
  // Table files stay open after their last cursor closes (the session's open option byte).
  bool KeepTablesOpen = false;
  // References from the session's open calls.
  std::int16_t UseCount = 0;
  // A transaction is active; LimitedTransaction: it covers only listed tables.
  bool InTransaction = false;
  bool LimitedTransaction = false;
  // The tables of a limited transaction, in lock order (not owned).
  std::vector<TDataTable*> TransactionTables;

 private:
  [[noreturn]] void Raise(std::uint16_t code, const std::string& table_name) const;
  bool IsRemote() const;
  // The files of a remote database's tables are made, renamed and deleted by the server through
  // the cursor's requests, never here: 11280.
  [[noreturn]] void RefuseTableFiles() const;
  // Index in tables_ of the name, or where it would go.
  // The order of the open tables' names: as the in-memory database or the file system has it.
  int CompareTableNames(std::string_view a, std::string_view b) const;
  std::size_t LowerBound(const std::string& name) const;
  std::size_t PositionOf(const TDataTable& table) const;
  void Insert(std::unique_ptr<TDataTable> table);
  void Remove(const TDataTable& table);
  // A state in use refuses renaming and deleting; kept files are closed first.
  void CloseKeptFiles(TDataTable& table);
  // Every state with OpenCount 0 is released not counted (after a transaction ends).
  void CloseUnusedTables();
  void StartLimitedTransaction(const std::vector<std::string>& names);
  void StartFullTransaction();
  void CloseClients();

  TDataSession* session_;
  std::string name_;
  std::string path_;
  std::unique_ptr<TDataDirectoryLocks> locks_;
  std::vector<std::unique_ptr<TDataTable>> tables_;  // sorted by trimmed name, case ignored
  std::vector<TDirectoryClient*> cursors_;
  std::vector<TDirectoryClient*> statements_;
  bool freeing_ = false;
  THook<TDirectoryProgressCallback> progress_callback_;
  THook<TDirectoryLogCallback> log_callback_;
  std::exception_ptr last_maintenance_failure_;
};

}  // namespace dbe
