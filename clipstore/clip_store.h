// The clip store: the program's database of clips and groups and the components it is kept
// through (engine, session, database, the clip and group tables and the three queries), with
// the operations on them: opening, creating and upgrading the tables, the default and built-in
// groups. The main window owns one and reaches the user through ClipStoreHost.
// Methods live by concern: clip_database.cpp, clip_schema.cpp, builtin_groups.cpp,
// group_membership.cpp, virtual_filters.cpp, set_operations.cpp and recycle_bin.cpp.
// GUI thread only. The store holds the program's component unit (the default engine and
// session), so only one store exists at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clipstore/clip_store_host.h"
#include "clipstore/repair_losses.h"
#include "dbengine/components/component_unit.h"
#include "dbengine/components/database_component.h"
#include "dbengine/components/engine_component.h"
#include "dbengine/components/query_component.h"
#include "dbengine/components/session_component.h"
#include "dbengine/components/table_component.h"
#include "platform/classlib/data_source.h"

namespace classlib {
class MessageLoop;
}

namespace clipstore {

class BackgroundBackup;
class RestoreStaging;

inline constexpr char kDatabaseName[] = "Quillvane";
inline constexpr char kLockFileName[] = "KPUVcixmkwqAgbpIwul.keg";
inline constexpr char kClipTableName[] = "ClipTable";
inline constexpr char kGroupTableName[] = "GroupTable";
// The engine's buffer cache per table file, in bytes of memory held: the keys, records and
// blobs a person's lookups and newest clips meet stay in memory, while the program stays small
// beside the desktop's other programs however many clips the table holds.
inline constexpr std::int32_t kClipStoreBufferBytes = 4 << 20;

class ClipStore {
 public:
  // The components as the main window's form sets them up; nothing is opened yet.
  // private_dir: the session's private folder for temporary results.
  ClipStore(ClipStoreHost& host, const std::string& private_dir);
  ~ClipStore();
  ClipStore(const ClipStore&) = delete;
  ClipStore& operator=(const ClipStore&) = delete;

  // --- Opening and closing (clip_database.cpp) ------------------------------------------------
  // Opens config_dir + "Database" (config_dir ends with a delimiter), creates or upgrades the
  // tables and leaves both open. Never raises: a failed connection shows its box and ends the
  // process through the host; other failures are reported and leave the store as far as it got.
  void DatabaseInitialize(const std::string& config_dir);
  // DatabaseInitialize as the program's start runs it: both tables are verified once open, and
  // a table that is damaged, or that the engine could not open, gives one question whether to
  // back up and repair (the open failure goes to the status line and the log); the program goes
  // on either way. DamageFound() tells the outcome.
  void OpenAtStart(const std::string& config_dir);
  // Posts a pending clip edit and stops the engine; nothing when the engine is not active.
  void DatabaseShutdown();
  bool DatabaseEngineActive() const { return LEDRAEngine.Active(); }
  // Writes the clip table's buffered changes to disk when the table is open.
  void FlushClipTable();

  // --- Schema (clip_schema.cpp) -------------------------------------------------------------
  // Always true once it returns; false only after a failed connection (the process ends).
  bool CreateOrUpgradeTables();

  // --- Default and built-in groups (builtin_groups.cpp) ---------------------------------------
  void InitBuiltinGroupIds();
  void CreateGroupRootIfNesc();
  bool AddOrFixBuiltinVirtualGroups();
  bool AddOrFixTableGroup_Virtual(const std::string& old_title, const std::string& title,
                                  const std::string& description, std::int32_t image_index,
                                  const std::string& parent_title, const std::string& filter,
                                  const std::string& order_string, std::int32_t ordering);
  std::int32_t lookupGroupIdByTitle(const std::string& title);
  // title in/out: empty becomes "New Group". parent_id -1: from the current group row.
  std::int32_t MakeNewGroup(std::string& title, std::int32_t parent_id);

  // --- Group membership and the current group (group_membership.cpp) -------------------------
  static std::string QuoteSqlString(const std::string& text);
  // Appends the group and every group below it, depth first; a group met twice (a damaged
  // tree with a ParentId cycle) is not followed again.
  void CollectGroupSubtree(std::int32_t group_id, std::deque<std::int32_t>& list);
  // The group's subtree as CollectGroupSubtree gives it; a failure is reported as the
  // membership condition's (EX26, EX27) and gives nothing.
  std::optional<std::deque<std::int32_t>> ReportedGroupSubtree(std::int32_t group_id);
  std::string BuildSqlForRecursiveGroupMembership(std::int32_t group_id);
  static std::string BuildIndexFilter(const std::deque<std::int32_t>& list);
  bool IsGroupInSubtree(std::int32_t group_id, std::int32_t subtree_root_id);
  void RefreshRecycleBinGroupIds();
  bool IsGroupInRecycleBin(std::int32_t group_id) const;
  void UpdateCurrentGroup();
  void RefreshCurrentGroup();
  void Update_TreeSqlFilter();
  void RefreshRecycleBinSqlFilter();
  // The recycle-bin subtree's membership condition, never empty: built on first use when no
  // tree refresh has built it yet (a group's condition can be needed while the tables open).
  const std::string& RecycleBinCondition();
  void RefreshGroupTree();

  // --- Virtual groups (virtual_filters.cpp) -------------------------------------------------
  void ReplaceVirtualFilterVariables(std::string& text);
  void RefreshClipboardGroupSqlFilters();
  // Whether the text is one whole condition, so that "(" + text + ")" cannot close early.
  static bool IsOneCondition(const std::string& text);

  // --- Set operations (set_operations.cpp) ---------------------------------------------------
  void DeleteUsingSqlFilter(const std::string& condition, dbc::TLEDRATable& table);
  void DeleteImageFilesForClipsMatchingSqlFilter(const std::string& condition,
                                                 dbc::TLEDRATable& table);
  void MoveUsingSqlFilter(const std::string& condition, dbc::TLEDRATable& table,
                          std::int32_t group_id, const std::string& group_title);
  void SetUsingSqlFilter(const std::string& condition, dbc::TLEDRATable& table,
                         const std::string& assignments);
  void SelectClipsUsingSqlFilter(const std::string& condition, dbc::TLEDRATable& table,
                                 std::int32_t row_limit);
  static std::string TakeIndexFilterBatch(std::deque<std::int32_t>& list, int count);
  // The Index of each clip the condition (empty: every clip) selects, in the current group's
  // order and within its row limit (group_view_rows.cpp). Raises the engine's error.
  std::vector<std::int32_t> SelectCurrentGroupClipIndexes(const std::string& condition);
  // group_id -1: delete (for good inside the recycle bin, else a move to "Ungrouped").
  void MoveSelectedClipsToGroup(std::int32_t group_id);
  void SetSelectedClips(const std::string& assignments);
  bool MoveSelectedClipsToGroupId(std::int32_t clip_id, std::int32_t group_id,
                                  const std::string& assignments);
  bool DeleteClipByIndex(std::int32_t clip_id);
  bool DeleteUnprotectedClipsOfGroup(std::int32_t group_id);
  // The title of the group, empty when there is none.
  std::string GetGroupTitle(std::int32_t group_id);

  // --- Deletion and the recycle bin (recycle_bin.cpp) ----------------------------------------
  // The clip commands' delete: asks as the options say, then DeleteSelectedClips.
  void DeleteItemClick();
  void DeleteSelectedClips();
  void ItemDeleteGroupClick();
  bool DeleteAllGroupsWithParentIdIncludingId(std::int32_t group_id, const std::string& extra);
  void ItemGroupContentsDeleteClick();
  bool EmptyRecycleBin(std::int32_t days, bool silent);
  bool MoveAgedNewClipsToOld(std::int32_t hours);
  bool MoveAgedOldClipsToRecycleBin(std::int32_t hours);

  // --- Verification and repair (database_repair.cpp) ----------------------------------------
  // Whether the last check (the start's, a repair's) found a damaged table: while it did, no
  // backup is written but those the user asks for, and no backup is rotated away, so the good
  // ones stay.
  bool DamageFound() const { return damage_found_; }
  // Verifies both tables; on the user's word backs up and repairs the damaged ones, else
  // optimises both. The tables are open again afterwards whatever happened.
  void DoVerifyAndRepairDatabase();
  // The option acNumberEditLastOptimizationDate := now, in whole seconds since 1970.
  void StampLastOptimizationDate();
  // The start-up optimisation: each table verified, repaired and optimised while closed; both
  // open again afterwards.
  void OptimizeTables();

  // --- Backup, rotation and restore (backup_restore.cpp) ---------------------------------------
  // The backup folder, ending with a delimiter.
  std::string GetBackupFolder();
  // True and the backup file's path on success; false and an empty path after a reported
  // failure. The last backup time moves on either way.
  bool DoBackupMove(std::string& file_path);
  // The backup a repair makes first, with its box: a backup file when the tables can be read,
  // else a copy of their files as they are in a dated folder beside the backups. Whether the
  // data is kept either way.
  bool BackupBeforeRepair();
  // Keeps the newest backups of this program; other files in the folder are never touched.
  void RotateBackups();
  // Restores a backup the user chooses over both tables; the database is connected and the
  // tables open again on every path.
  bool DoRestore();
  // The options dialog's restore button: asks first, offers a backup of the current database
  // (a failed one stops it), then restores.
  bool RestoreDatabaseBackupAsked();
  // A backup, its box when show is set, and the rotation after a success.
  bool BackupDatabaseNow(bool show_message);
  // The database's backup and restore events: each step on the status line, each line of the
  // engine's log on the status line and in the operations log.
  void LEDRADatabaseBackupProgress(const std::string& step);
  void LEDRADatabaseBackupLog(const std::string& line);
  void LEDRADatabaseRestoreProgress(const std::string& step);
  void LEDRADatabaseRestoreLog(const std::string& line);

  // --- The backup in the background (background_backup_move.cpp) -----------------------------
  // DoBackupMove with the slow half on a worker thread: both tables are copied into a staging
  // folder now, and the backup file is written from that copy while the program goes on, its
  // progress and its end on the status line (through messages posted to the loop, which must
  // outlive the store), the rotation after it is whole. False after a reported failure to take
  // the snapshot. A backup still under way is stopped first.
  bool StartBackupMove(classlib::MessageLoop& loop);
  // Whether a backup started so is under way (until its end has been handled on this thread).
  bool BackupMoveRunning() const { return background_backup_ != nullptr; }
  // Stops a backup under way and waits for its worker: no backup file, no staging folder.
  void StopBackupMove();
  // Removes from the backup folder the temporary files ("QvnDbBackup_*.bkp.part") of backups
  // whose writer died before the rename; whole backups and other files are never touched.
  // Nothing while a backup of this store is under way. Never throws: a file that cannot go
  // stays for the next start.
  void RemoveStaleBackupParts();

  // --- Scheduled maintenance (scheduled_maintenance.cpp) --------------------------------------
  // The hourly pass: filing steps whose interval has passed (all ticked ones when forced), then
  // the backup when due or forced, unless skipped.
  void DoScheduledMaintenance(bool skip_backup, bool force);
  void DoRecycleBinMaintenance();
  void DoClipboardGroupMaintenanceNewToOld();
  void DoClipboardGroupMaintenanceOldToRecycle();

  // --- Group tree commands (group_tree_commands.cpp) ------------------------------------------
  void ItemNewGroupClick();
  // The edit-group dialog on the current group row; the tree is refreshed on every path.
  void ItemEditGroupClick();
  void ItemGroupMoveUpClick();
  void ItemGroupMoveDownClick();
  // Runs the key's command; a handled key is set to 0.
  void GroupTreeKeyDown(std::uint16_t& key, bool ctrl_held);
  // A group dropped within the tree (the tree re-parents it): its row is stamped as changed.
  void GroupDraggedInTree();
  // The selected clips of the grid dropped on a group node.
  void ClipsDroppedOnGroup(std::int32_t group_id);

  // --- New groups from the clip view (new_groups.cpp) --------------------------------------
  void CreateGroupAndMoveSelectedClips();
  void CreateVirtualGroupFromSearch();
  void MoveCollectedClipsToGroup(std::int32_t group_id, const std::string& group_title);
  void SelectAndEditGroup(std::int32_t group_id, bool edit);

  // --- Test menu commands (stress_test_commands.cpp) -----------------------------------------
  // count new groups made from the current group (below it, or beside a "New Group").
  void AddSiblingGroups(int count);
  // count new groups, each below the one before.
  void AddNestedGroups(int count);

  // The configuration folder the database was opened under (ends with a delimiter).
  const std::string& ConfigDir() const { return config_dir_; }

  // --- Components -----------------------------------------------------------------------------
  // The unit is declared first, so the components go before the default engine and session.
 private:
  dbc::TComponentUnit unit_;
  ClipStoreHost& host_;
  std::string config_dir_;

 public:
  dbc::TLEDRAEngine LEDRAEngine;
  dbc::TLEDRASession LEDRASession;
  dbc::TLEDRADatabase LEDRADatabase;
  dbc::TLEDRATable TableClips;
  dbc::TLEDRATable TableGroups;
  dbc::TLEDRAQuery LEDRAQueryClips;
  dbc::TLEDRAQuery LEDRAQueryGroups;
  dbc::TLEDRAQuery LEDRAQueryClipHelper;
  classlib::TDataSource DataSourceClips;
  classlib::TDataSource DataSourceGroups;
  classlib::TDataSource DataSourceQueryClips;

  // --- Built-in group ids -------------------------------------------------------------------
  std::int32_t GroupIdAll = 1;
  std::int32_t GroupIdClipboard = 2;
  std::int32_t GroupIdClipboardOld = 3;
  std::int32_t GroupIdClipboardNew = 4;
  std::int32_t GroupIdFavorites = 5;
  std::int32_t GroupIdQuickPaste = 6;
  std::int32_t GroupIdRecycleBin = 7;
  std::int32_t GroupIdUngrouped = 8;
  std::string BuiltinGroupsFilter;
  // A new group asked for under a group titled "New Group" becomes its sibling.
  bool AvoidNestedNewGroups = true;

  // --- The current group and cached conditions -------------------------------------------------
  std::int32_t CurrentGroupId = 0;
  std::string CurrentGroupTitle;
  bool CurrentGroupIsVirtual = false;
  std::string CurrentGroupSqlFilter;
  // False when the virtual group's condition is not one whole condition: the filter above then
  // matches nothing and no statement acts on the group's clips.
  bool CurrentGroupConditionValid = true;
  std::string CurrentGroupMembershipFilter;
  std::string CurrentGroupOrderBy;
  std::int32_t CurrentGroupRowLimit = 0;
  bool UpdatingCurrentGroup = false;
  std::deque<std::int32_t> RecycleBinGroupIds;
  std::string RecycleBinSqlFilter;
  std::string GroupTreeSqlFilter;
  bool ClipboardSqlFiltersStale = false;
  std::string ClipboardSqlFilter;
  std::string ClipboardNewSqlFilter;
  std::string ClipboardOldSqlFilter;
  // The clips a command works on, front to back.
  std::deque<std::int32_t> SelectedClipIds;

  ClipStoreHost& Host() const { return host_; }

 private:
  void SetUpComponents(const std::string& private_dir);
  // The bin alone, for when its subtree cannot be collected.
  std::string RecycleBinOnlyCondition() const;
  // A new group below the current one; -1 (and a beep) when it could not be made.
  std::int32_t MakeNewGroupOrBeep(std::string& title);
  // The restore's second half: the database connected to its folder, the data sources, tables
  // and controls back, the current group shown again.
  void ReconnectAfterRestore();
  // Why the staged restore cannot be put in place (a table missing, or one that does not
  // verify clean); empty when it can. Requires: the database is connected to the staging folder
  // and both tables are closed.
  std::string StagedTablesFault(const RestoreStaging& staging);
  // The database folder, ending with a delimiter.
  std::string DatabaseFolder() const { return config_dir_ + "Database/"; }
  // The end of a background backup, on the GUI thread; generation tells a stale report.
  void FinishBackupMove(std::uint64_t generation, const std::string& error, bool disk_full);
  void ShowBackupMoveProgress(std::uint64_t generation, std::int32_t percent);
  // The background backup under way; the messages its worker posts reach the store only
  // through a weak reference to self_, so none outlives it.
  std::unique_ptr<BackgroundBackup> background_backup_;
  std::uint64_t backup_generation_ = 0;
  const std::shared_ptr<ClipStore*> self_ = std::make_shared<ClipStore*>(this);
  // Repair, upgrade and optimise of one table, closed, and of the clip table the records left
  // holding nothing deleted; the operations log says what that took, and so does the result.
  RepairLosses RepairOneTable(dbc::TLEDRATable& table, bool force_index_rebuild = false);
  // The records of the closed table.
  std::int32_t CountRecords(dbc::TLEDRATable& table);
  // The box after a repair that lost records or values: done, then each table's losses.
  void ShowRepairLosses(const std::string& done, const std::vector<std::string>& losses,
                        bool backed_up);
  // How opening the database failed: the report's text, its show flag, and whether the engine
  // raised it (a table it could not read) rather than anything else.
  struct OpenFailure {
    std::string text;
    bool show = true;
    bool from_database = false;
  };
  // DatabaseInitialize's steps; the failure instead of its report.
  std::optional<OpenFailure> OpenDatabase(const std::string& config_dir);
  // Which tables verify; a table the engine cannot even verify is damaged too.
  struct TableSoundness {
    bool groups = false;
    bool clips = false;
    bool Both() const { return groups && clips; }
  };
  // Requires: both tables closed.
  TableSoundness VerifyTables();
  // Deletes the clip records a repair kept that hold nothing to show or paste; how many.
  // Requires: both tables closed.
  std::int32_t RemoveEmptiedClips();
  // The start's check after the open; open_failure is the open's report, empty when it opened.
  void CheckTablesAtStart(const std::string& open_failure);
  // The box after a declined repair left the clip table closed (reason: the engine's words):
  // no copy is stored until the database is repaired, and where to repair it.
  void ShowCaptureStopped(const std::string& reason);
  // The damaged tables' report, the question, and on Yes the backup (kept beside the others,
  // never rotating one away) and the repair of the damaged tables; true when they were
  // repaired and verify now. Requires: both closed.
  bool OfferRepair(TableSoundness sound);
  bool damage_found_ = false;
  // Whether the backup file restores whole with both tables verifying (a staging folder of its
  // own); never raises.
  bool BackupVerifies(const std::string& backup_path);
  // Writes the backup file of the moment into the backup folder; its path, or false when the
  // engine reports the backup incomplete. Engine errors pass.
  bool WriteBackupFile(const std::string& moment, std::string& file_path);
  void ApplyEngineSettings();
  // Before a table is made anew: the index and BLOB files a table whose data file is gone left
  // behind are moved to a dated folder beside the tables, and one box says so.
  void MoveAsideFilesOfMissingTable(const std::string& table_name,
                                    const std::string& description);
  // Moves every file of the tables to a new dated folder beside them; its path. Throws
  // std::filesystem::filesystem_error. Requires: the tables closed.
  std::string MoveTablesAside(const std::vector<std::string>& table_names);
  // A repair that left a table damaged: its files go aside whole; a table whose data file
  // still holds records is rebuilt from copies of them, else the open's steps make it anew, so
  // the program runs on; one box says what was done and where the files went. False when that
  // failed too (reported). Requires: both tables closed; they are closed again afterwards.
  bool MakeUnmendedTablesAnew(TableSoundness after);
  // The table's files copied back from the folder they were moved to, its data header rebuilt
  // from the known definitions, repaired and optimised; true when it verifies. Otherwise the
  // copies go again (the folder keeps the originals) and the log says why. Requires: both
  // tables closed.
  bool RebuildUnreadableTable(dbc::TLEDRATable& table, const std::string& folder);
  // The clip table's and the group table's steps of CreateOrUpgradeTables.
  void CreateOrUpgradeClipTable();
  void CreateOrUpgradeGroupTable();
  void AddMissingIndexes();
  // Posts the clip table's pending edit, then runs the statement on LEDRAQueryClips.
  void RunClipsStatement(const std::string& sql, bool post_first = true);
  // Removes one external image file named by a clip row, when it lies in the image folder
  // tree and no other row names it.
  void DeleteExternalImageFile(const std::string& path, bool to_recycle_bin);
  // Moves the clips filed directly in the source group that are neither protected nor
  // favourites and were last changed at least the hours ago (all of them for 0).
  void MoveAgedClips(std::int32_t source, std::int32_t target, const std::string& title,
                     std::int32_t hours);
  // The columns SelectCurrentGroupClipIndexes reads: Index and those of the group's order,
  // or "*" for an order only whole rows answer as written.
  std::string CurrentGroupSelectList();
};

}  // namespace clipstore
