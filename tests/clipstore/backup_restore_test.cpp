// Backups of the clip database: the folder rule, the dated name, the failure boxes, rotation
// that keeps N of this program's backups and never a foreign file, and a restore that brings
// back every row and blob, reconnecting and reopening on every path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "clip_store_fixture.h"
#include "clipstore/background_backup.h"
#include "platform/classlib/message_loop.h"
#include "support/aged_files.h"
#include "support/file_bytes.h"
#include "support/scoped_file_size_limit.h"

namespace clipstore {
namespace {

namespace fs = std::filesystem;

bool Shows(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}
using testing_support::AgedFiles;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

class BackupRestoreTest : public ClipStoreTest {
 protected:
  BackupRestoreTest() {
    fs::create_directories(config_dir_ + "Backups");
    host_.checks["CheckBoxKeepXBackups"] = true;
    host_.numbers["acNumberEditKeepXBackups"] = 5;
  }
  std::set<std::string> FilesIn(const std::string& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  static void Touch(const std::string& path) { std::ofstream(path) << "x"; }
  // Every field of every row, as text, in Index order.
  static std::vector<std::string> Snapshot(dbc::TLEDRATable& table) {
    table.SetIndexName("");
    table.Refresh();
    std::vector<std::string> rows;
    table.First();
    while (!table.Eof()) {
      std::string row;
      for (int i = 0; i < table.FieldCount(); ++i) {
        row += table.Fields()[i]->FieldName() + "=" + table.Fields()[i]->AsString() + ";";
      }
      rows.push_back(row);
      table.Next();
    }
    return rows;
  }
  std::int32_t AddClipWithBlob(const std::string& title, const std::string& blob) {
    const std::int32_t index = AddClip({.title = title});
    dbc::TLEDRATable& clips = Store().TableClips;
    clips.Edit();
    clips.FieldByName("ClipBlob").SetAsString(blob);
    clips.FieldByName("ClipText").SetAsString(title + " text");
    clips.Post();
    return index;
  }
};

TEST_F(BackupRestoreTest, TheBackupFolderFollowsTheSetting) {
  const std::string absolute = folder_ / "elsewhere/";
  fs::create_directories(absolute);
  fs::create_directories(config_dir_ + "Mine");
  const struct {
    const char* name;
    std::string setting;
    std::string folder;
  } cases[] = {
      {"default", "Backups", config_dir_ + "Backups/"},
      {"empty means the default", "", config_dir_ + "Backups/"},
      {"relative", "Mine", config_dir_ + "Mine/"},
      {"backslash delimiter", "Mine\\", config_dir_ + "Mine/"},
      {"absolute", absolute, absolute},
      {"missing", "Nowhere", config_dir_ + "Backups/"},
      {"missing absolute", folder_ / "nowhere", config_dir_ + "Backups/"},
  };
  Start();
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    host_.texts["acEditBackupDirectory"] = row.setting;
    EXPECT_EQ(Store().GetBackupFolder(), row.folder);
  }
}

TEST_F(BackupRestoreTest, ABackupIsNamedByTheMomentAndStampsTheTime) {
  Start();
  host_.now = classlib::TDateTime(46000.5);
  std::string path;
  ASSERT_TRUE(Store().DoBackupMove(path));
  EXPECT_EQ(path, config_dir_ + "Backups/QvnDbBackup_12_9_2025_12_00_00_PM.bkp");
  EXPECT_TRUE(fs::is_regular_file(path));
  // The status line says the backup is under way, each of its steps, then that it is done; the
  // engine's own lines also go to the log.
  ASSERT_GE(host_.status.size(), 3u);
  EXPECT_EQ(host_.status.front(), "Performing Backup Maintenance..");
  EXPECT_EQ(host_.status.back(), "Completed Backup Maintenance.");
  EXPECT_TRUE(Shows(host_.status, "Performing Backup Maintenance.. ClipTable (data)"));
  EXPECT_TRUE(Shows(host_.status, "Performing Backup Maintenance.. GroupTable (BLOBs)"));
  // The steps hold the GUI thread: they are shown at once.
  EXPECT_TRUE(Shows(host_.progress, "Performing Backup Maintenance.. ClipTable (data)"));
  EXPECT_TRUE(Shows(host_.log, "Backup of table GroupTable completed"));
  EXPECT_TRUE(Shows(host_.status, "Backup of table GroupTable completed"));
  EXPECT_EQ(host_.last_run[3], 46000.5);
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(BackupRestoreTest, WithoutAnyBackupFolderTheBoxTellsAndTheTimeStillMoves) {
  Start();
  fs::remove_all(config_dir_ + "Backups");
  std::string path = "stale";
  EXPECT_FALSE(Store().DoBackupMove(path));
  EXPECT_EQ(path, "");
  EXPECT_EQ(host_.boxes, (std::vector<std::string>{
                             "Error..|Database Backup failed - the .Backups directory does not "
                             "exist; please fix on options page or reinstall."}));
  EXPECT_EQ(host_.status.back(),
            "Database Backup failed - the .Backups directory does not exist; please fix on "
            "options page or reinstall.");
  EXPECT_EQ(host_.last_run[3], host_.now);
}

TEST_F(BackupRestoreTest, RotationKeepsTheNewestOwnBackupsAndNeverAForeignFile) {
  Start();
  const std::string folder = config_dir_ + "Backups/";
  const std::vector<std::string> foreign = {"other.bkp", "Backup_2020.bkp", "QvnDbBackup_x.txt"};
  for (const std::string& name : foreign) Touch(folder + name);
  fs::create_directories(folder + "QvnDbBackup_folder.bkp");
  const struct {
    const char* name;
    int own, keep;
    std::set<std::string> kept_own;
  } cases[] = {
      {"six keep five", 6, 5,
       {"QvnDbBackup_2.bkp", "QvnDbBackup_3.bkp", "QvnDbBackup_4.bkp", "QvnDbBackup_5.bkp",
        "QvnDbBackup_6.bkp"}},
      {"keep zero", 3, 0, {}},
      {"fewer than kept", 2, 5, {"QvnDbBackup_1.bkp", "QvnDbBackup_2.bkp"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Creation times that differ, so the oldest is plain.
    AgedFiles aged(config_dir_ + "probe");
    for (int i = 1; i <= row.own; ++i) aged.Make(folder + "QvnDbBackup_" + std::to_string(i) + ".bkp");
    host_.numbers["acNumberEditKeepXBackups"] = row.keep;
    Store().RotateBackups();
    std::set<std::string> expected = row.kept_own;
    for (const std::string& name : foreign) expected.insert(name);
    expected.insert("QvnDbBackup_folder.bkp");
    EXPECT_EQ(FilesIn(folder), expected);
    for (const std::string& name : row.kept_own) fs::remove(folder + name);
  }
}

// Newer backups that would not restore (cut short, of a database damaged meanwhile) never push
// the newest one that would out of the folder; a newer good one lets it go.
TEST_F(BackupRestoreTest, RotationNeverRemovesTheLastBackupThatRestores) {
  Start();
  AddClipWithBlob("kept", std::string(5000, 'k'));
  const std::string folder = config_dir_ + "Backups/";
  ASSERT_TRUE(Store().BackupDatabaseNow(false));
  const std::set<std::string> good = FilesIn(folder);
  ASSERT_EQ(good.size(), 1u);
  const std::string good_bytes = ReadFileBytes(folder + *good.begin());
  AgedFiles aged(config_dir_ + "probe");
  aged.Make(config_dir_ + "probe_tick");  // every backup made next is a tick newer
  std::set<std::string> newer;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "QvnDbBackup_bad_" + std::to_string(i) + ".bkp";
    aged.Make(folder + name);
    // Cut short, or not a backup at all.
    WriteFileBytes(folder + name, i % 2 ? good_bytes.substr(0, good_bytes.size() / 2) : "x");
    newer.insert(name);
  }
  Store().RotateBackups();
  std::set<std::string> expected = newer;
  expected.insert(*good.begin());
  EXPECT_EQ(FilesIn(folder), expected) << "the only good backup was removed";

  aged.Make(config_dir_ + "probe_tick2");
  host_.now = classlib::TDateTime(46001.5);
  ASSERT_TRUE(Store().BackupDatabaseNow(false));
  const std::set<std::string> after = FilesIn(folder);
  EXPECT_EQ(after.size(), 5u);
  EXPECT_FALSE(after.contains(*good.begin())) << "a newer good backup keeps the old one";
  EXPECT_FALSE(after.contains("QvnDbBackup_bad_0.bkp"));
}

TEST_F(BackupRestoreTest, BackupNowShowsThePathAndRotates) {
  Start();
  host_.numbers["acNumberEditKeepXBackups"] = 1;
  AgedFiles aged(config_dir_ + "probe");
  aged.Make(config_dir_ + "Backups/QvnDbBackup_old.bkp");
  aged.Make(config_dir_ + "probe_tick");  // the backup made next is a tick newer
  ASSERT_TRUE(Store().BackupDatabaseNow(true));
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0], "Information|Your current database has been successfully backed up "
                            "to:\r\n " + config_dir_ +
                                "Backups/QvnDbBackup_12_9_2025_12_00_00_PM.bkp.");
  EXPECT_EQ(FilesIn(config_dir_ + "Backups"),
            (std::set<std::string>{"QvnDbBackup_12_9_2025_12_00_00_PM.bkp"}));
}

TEST_F(BackupRestoreTest, RestoreBringsBackEveryRowAndBlob) {
  Start();
  std::string blob(3000, '\0');
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 7);
  AddClipWithBlob("first", blob);
  AddClipWithBlob("second", std::string("\x01\x00\x02", 3));
  AddClip({.title = "third"});
  AddGroup("Mine", 1);
  const std::vector<std::string> clips = Snapshot(Store().TableClips);
  const std::vector<std::string> groups = Snapshot(Store().TableGroups);
  std::string path;
  ASSERT_TRUE(Store().DoBackupMove(path));

  // Changes after the backup.
  Store().TableClips.First();
  Store().TableClips.Delete();
  AddClip({.title = "later"});
  AddGroup("Later", 1);
  ASSERT_NE(Snapshot(Store().TableClips), clips);

  host_.chosen_backup = path;
  host_.status.clear();
  host_.log.clear();
  EXPECT_TRUE(Store().DoRestore());
  EXPECT_EQ(host_.dialog_folders, (std::vector<std::string>{config_dir_ + "Backups/"}));
  EXPECT_TRUE(std::any_of(host_.status.begin(), host_.status.end(), [](const std::string& text) {
    return text.starts_with("Performing Database Restore.. ClipTable");
  }));
  EXPECT_FALSE(host_.log.empty()) << "the restore's own lines are logged";
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_TRUE(Store().LEDRADatabase.Connected());
  EXPECT_TRUE(Store().DataSourceClips.Enabled());
  EXPECT_TRUE(host_.tree_enabled);
  EXPECT_TRUE(host_.grid_enabled);
  EXPECT_EQ(Snapshot(Store().TableClips), clips);
  EXPECT_EQ(Snapshot(Store().TableGroups), groups);
  // The backup is only read: the database folder holds the tables alone.
  for (const auto& entry : fs::directory_iterator(DatabaseFolder())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(entry.is_regular_file()) << name;
    EXPECT_TRUE(name.starts_with("ClipTable.") || name.starts_with("GroupTable.") ||
                name == kLockFileName)
        << name;
  }
}

TEST_F(BackupRestoreTest, TheRestoreButtonAsksAndBacksUpFirst) {
  Start();
  AddClip({.title = "before"});
  std::string old_backup;
  host_.now = classlib::TDateTime(46000.25);
  ASSERT_TRUE(Store().DoBackupMove(old_backup));
  AddClip({.title = "after"});
  host_.now = classlib::TDateTime(46000.5);
  host_.chosen_backup = old_backup;

  host_.answer_yes = false;
  EXPECT_FALSE(Store().RestoreDatabaseBackupAsked());
  EXPECT_EQ(host_.questions.size(), 1u);
  EXPECT_TRUE(host_.dialog_folders.empty());

  host_.answer_yes = true;
  host_.questions.clear();
  EXPECT_TRUE(Store().RestoreDatabaseBackupAsked());
  EXPECT_EQ(host_.questions,
            (std::vector<std::string>{
                "Confirmation Request/Warning..|Restoring a backup will overwrite all current "
                "data.\r\nAre you sure you want to do this?",
                "Confirmation Request/Warning..|Would you like to backup current database first "
                "before the restore attempt?"}));
  const std::string current = config_dir_ + "Backups/QvnDbBackup_12_9_2025_12_00_00_PM.bkp";
  EXPECT_TRUE(fs::exists(current));
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0], "Information..|Your current database has been successfully backed "
                            "up to:\r\n " + current +
                                ".\r\n\r\nIn the next dialog you will select the older "
                                "backup to RESTORE from.");
  EXPECT_EQ(Column(Store().TableClips, "Title"), (std::vector<std::string>{"before"}));
}

TEST_F(BackupRestoreTest, CancellingTheDialogRestoresNothingAndSaysNothing) {
  Start();
  AddClip({.title = "kept"});
  EXPECT_FALSE(Store().DoRestore());
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_TRUE(host_.errors.empty());
  // The status line no longer says a restore is under way.
  ASSERT_FALSE(host_.status.empty());
  EXPECT_EQ(host_.status.back(), "<summary>");
  EXPECT_TRUE(Store().TableClips.Active());
  EXPECT_EQ(Column(Store().TableClips, "Title"), (std::vector<std::string>{"kept"}));
}

TEST_F(BackupRestoreTest, AFailedRestoreReconnectsAndReopensOnEveryPath) {
  Start();
  AddClip({.title = "kept"});
  const std::string damaged = folder_ / "damaged.bkp";
  std::ofstream(damaged) << "not a backup at all";
  const struct {
    const char* name;
    std::string file;
    std::string report_start;  // empty: the engine's own words
  } cases[] = {
      {"missing file", folder_ / "missing.bkp",
       "Error EX43: Cannot read the backup file " + (folder_ / "missing.bkp") + ": "},
      {"damaged file", damaged, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    host_.errors.clear();
    host_.boxes.clear();
    host_.log.clear();
    host_.chosen_backup = row.file;
    EXPECT_FALSE(Store().DoRestore());
    // Told one way or the other.
    EXPECT_EQ(host_.errors.size() + host_.boxes.size(), 1u);
    if (!row.report_start.empty()) {
      ASSERT_EQ(host_.errors.size(), 1u);
      EXPECT_TRUE(host_.errors[0].starts_with(row.report_start)) << host_.errors[0];
    } else {
      // The box's failure is in the log too, with the file and the reason.
      ASSERT_FALSE(host_.log.empty());
      EXPECT_EQ(host_.log.back(),
                "Ledra Restore failed - your database was *NOT* restored. The file " + row.file +
                    " could not be restored: LEDRA Engine Error # 12036 The table or backup "
                    "file '" + row.file + "' is not valid.");
    }
    EXPECT_TRUE(Store().LEDRADatabase.Connected());
    EXPECT_TRUE(Store().TableClips.Active());
    EXPECT_TRUE(Store().TableGroups.Active());
    EXPECT_TRUE(Store().DataSourceClips.Enabled());
    EXPECT_TRUE(Store().DataSourceGroups.Enabled());
    EXPECT_TRUE(host_.tree_enabled);
    EXPECT_TRUE(host_.grid_enabled);
    EXPECT_EQ(Column(Store().TableClips, "Title"), (std::vector<std::string>{"kept"}));
  }
}

// Whatever the chosen file holds, a restore that fails leaves every file of both live tables
// byte for byte as it was, and the program on them: a file named like a live table's file is
// only read, and a backup is put in place only when it holds both tables whole.
TEST_F(BackupRestoreTest, AFailedRestoreLeavesEveryLiveTableFileAsItWas) {
  Start();
  AddClipWithBlob("backed up", std::string(5000, 'b'));
  AddGroup("Backed up", 1);
  std::string backup;
  ASSERT_TRUE(Store().DoBackupMove(backup));
  const std::string good = ReadFileBytes(backup);
  ASSERT_GT(good.size(), 200u);
  std::string only_groups = folder_ / "only_groups.bkp";
  ASSERT_TRUE(Store().LEDRADatabase.Backup(only_groups, "groups", 6, {kGroupTableName}));
  // The live tables differ from the backup, so that a restore that went through would show.
  AddClipWithBlob("live", std::string(7000, 'l'));
  AddGroup("Live", 1);
  const std::string live_group_table = ReadFileBytes(DatabaseFolder() + "/GroupTable.dat");

  std::string junk(5000, '\0');
  for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 31 + 7);
  std::string flipped = good;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
  const std::string not_valid = "not valid";
  const std::string cut = "LEDRA Engine Error # 15002 Error uncompressing data.";
  const struct {
    const char* name;
    std::string file;    // the file the user picks
    std::string bytes;   // written there first; empty: the file is there already
    std::string reason;  // as the box gives it; not_valid: the engine's words for the file
  } cases[] = {
      {"junk named as the group table", folder_ / "GroupTable.dat", junk, not_valid},
      {"junk named as the clip table's BLOB file", folder_ / "ClipTable.blb", junk, not_valid},
      {"junk backup", folder_ / "junk.bkp", junk, not_valid},
      {"backup cut in half", folder_ / "half.bkp", good.substr(0, good.size() / 2), cut},
      {"backup cut short by one byte", folder_ / "short.bkp", good.substr(0, good.size() - 1),
       cut},
      {"backup with a flipped byte", folder_ / "flipped.bkp", flipped, cut},
      {"backup of the group table alone", only_groups, "", "it holds no table ClipTable."},
      {"a table file instead of a backup", folder_ / "copy/GroupTable.dat", live_group_table,
       not_valid},
      {"the live group table itself", DatabaseFolder() + "/GroupTable.dat", "", not_valid},
  };
  const std::vector<std::string> clips = Snapshot(Store().TableClips);
  const std::vector<std::string> groups = Snapshot(Store().TableGroups);
  const auto table_files = [&] {
    std::map<std::string, std::string> files;
    for (const std::string table : {"ClipTable", "GroupTable"}) {
      for (const char* extension : {".dat", ".idx", ".blb"}) {
        const std::string path = DatabaseFolder() + "/" + table + extension;
        files[table + extension] = fs::exists(path) ? ReadFileBytes(path) : "(none)";
      }
    }
    return files;
  };
  const std::map<std::string, std::string> before = table_files();
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    if (!row.bytes.empty()) {
      fs::create_directories(fs::path(row.file).parent_path());
      WriteFileBytes(row.file, row.bytes);
    }
    host_.errors.clear();
    host_.boxes.clear();
    host_.log.clear();
    host_.chosen_backup = row.file;
    EXPECT_FALSE(Store().DoRestore());
    const std::string reason =
        row.reason == not_valid
            ? "LEDRA Engine Error # 12036 The table or backup file '" + row.file + "' is not valid."
            : row.reason;
    EXPECT_EQ(host_.boxes, (std::vector<std::string>{
                               "Error..|Ledra Restore failed - your database was *NOT* "
                               "restored.\r\n\r\nThe file " + row.file +
                               " could not be restored: " + reason}));
    EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
    EXPECT_TRUE(table_files() == before);
    EXPECT_FALSE(fs::exists(DatabaseFolder() + "/RestoreStaging"));
    EXPECT_TRUE(Store().TableClips.Active());
    EXPECT_EQ(Snapshot(Store().TableClips), clips);
    EXPECT_EQ(Snapshot(Store().TableGroups), groups);
  }

  // The good backup still restores over the same live tables.
  host_.boxes.clear();
  host_.chosen_backup = backup;
  EXPECT_TRUE(Store().DoRestore());
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(Column(Store().TableClips, "Title"), (std::vector<std::string>{"backed up"}));
}

// A good backup restored on a disk with no room for its tables (a file-size limit stands in for
// it): the box says that the disk is full and where to free room, the log keeps the engine's
// error with the file, and the live tables stay.
TEST_F(BackupRestoreTest, ARestoreWithoutRoomSaysTheDiskIsFull) {
  Start();
  AddClipWithBlob("backed up", std::string(20000, 'b'));
  std::string backup;
  ASSERT_TRUE(Store().DoBackupMove(backup));
  AddClip({.title = "live"});
  host_.boxes.clear();
  host_.log.clear();
  host_.chosen_backup = backup;
  {
    const testing_support::ScopedFileSizeLimit no_room(1);
    EXPECT_FALSE(Store().DoRestore());
  }
  const std::string failure = "Ledra Restore failed - your database was *NOT* restored.";
  EXPECT_EQ(host_.boxes,
            (std::vector<std::string>{
                "Error..|" + failure + "\r\n\r\nThe disk is full: the backup was not "
                "restored.\r\n\r\nFree some space on the disk that holds " + DatabaseFolder() + "/" +
                "; the clips stored before are kept."}));
  ASSERT_FALSE(host_.log.empty());
  EXPECT_TRUE(host_.log.back().starts_with(failure + " The file " + backup +
                                           " could not be restored: "))
      << host_.log.back();
  EXPECT_EQ(Column(Store().TableClips, "Title"), (std::vector<std::string>{"backed up", "live"}));
}

// The start-up backup written on a worker thread: the store's messages reach it through the
// fixture's loop, dispatched only when the test pumps it.
class BackgroundBackupTest : public BackupRestoreTest {
 protected:
  ~BackgroundBackupTest() override { Store().StopBackupMove(); }

  // Dispatches the loop until the backup's end has been handled on this thread.
  void WaitForBackup() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (Store().BackupMoveRunning() && std::chrono::steady_clock::now() < give_up) {
      loop_.ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(Store().BackupMoveRunning());
  }
  std::map<std::string, std::string> TableFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(DatabaseFolder())) {
      if (entry.is_regular_file() && !entry.path().filename().string().ends_with(".keg")) {
        files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
      }
    }
    return files;
  }
  std::string Staging() const { return DatabaseFolder() + "/BackupSnapshot"; }
  std::string NewBackup() const {
    return config_dir_ + "Backups/QvnDbBackup_12_9_2025_12_00_00_PM.bkp";
  }

  classlib::MessageLoop loop_;
};

TEST_F(BackgroundBackupTest, ItRestoresAsTheSynchronousOneWhileACaptureMeanwhileIsStored) {
  Start();
  AddClipWithBlob("first", std::string(70000, 'f'));
  AddClipWithBlob("second", std::string("\x01\x00\x02", 3));
  AddGroup("Mine", 1);
  const std::vector<std::string> clips = Snapshot(Store().TableClips);
  const std::vector<std::string> groups = Snapshot(Store().TableGroups);
  host_.now = classlib::TDateTime(46000.25);
  std::string synchronous;
  ASSERT_TRUE(Store().DoBackupMove(synchronous));

  host_.now = classlib::TDateTime(46000.5);
  host_.status.clear();
  ASSERT_TRUE(Store().StartBackupMove(loop_));
  EXPECT_TRUE(Store().BackupMoveRunning());
  EXPECT_EQ(host_.last_run[3], 46000.5);
  // The table files are kept where they lie, not copied: the staging folder holds the file
  // of the blocks that writes meanwhile replace.
  EXPECT_EQ(FilesIn(Staging()), (std::set<std::string>{dbe::kSnapshotSideFileName}));
  // A capture while the backup is written goes into the live table.
  AddClip({.title = "captured meanwhile"});
  WaitForBackup();
  EXPECT_EQ(Column(Store().TableClips, "Title").back(), "captured meanwhile");
  EXPECT_EQ(host_.status.front(), "Performing Backup Maintenance..");
  EXPECT_EQ(host_.status.back(), "Completed Backup Maintenance.");
  EXPECT_NE(std::find(host_.status.begin(), host_.status.end(),
                      "Performing Backup Maintenance.. 100%"),
            host_.status.end());
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_FALSE(fs::exists(Staging()));
  EXPECT_FALSE(fs::exists(NewBackup() + ".part"));

  // Both backups hold the tables as they were, byte for byte once restored.
  host_.chosen_backup = NewBackup();
  ASSERT_TRUE(Store().DoRestore());
  EXPECT_EQ(Snapshot(Store().TableClips), clips);
  EXPECT_EQ(Snapshot(Store().TableGroups), groups);
  const std::map<std::string, std::string> from_background = TableFiles();
  host_.chosen_backup = synchronous;
  ASSERT_TRUE(Store().DoRestore());
  EXPECT_EQ(TableFiles(), from_background);
}

// A backup asked for while the start-up one is still written stops that one: of the same
// second, the older rows would otherwise replace the newer backup when the worker ends.
TEST_F(BackgroundBackupTest, ASynchronousBackupSupersedesOneUnderWay) {
  Start();
  AddClipWithBlob("big", std::string(300000, 'b'));
  ASSERT_TRUE(Store().StartBackupMove(loop_));
  AddClip({.title = "after the snapshot"});
  const std::vector<std::string> clips = Snapshot(Store().TableClips);
  std::string path;
  ASSERT_TRUE(Store().DoBackupMove(path));
  EXPECT_EQ(path, NewBackup());
  EXPECT_FALSE(Store().BackupMoveRunning());
  loop_.ProcessMessages();
  EXPECT_FALSE(fs::exists(NewBackup() + ".part"));
  EXPECT_FALSE(fs::exists(Staging()));
  host_.chosen_backup = path;
  ASSERT_TRUE(Store().DoRestore());
  EXPECT_EQ(Snapshot(Store().TableClips), clips);
}

TEST_F(BackgroundBackupTest, RotationWaitsUntilTheBackupIsWhole) {
  Start();
  host_.numbers["acNumberEditKeepXBackups"] = 1;
  AgedFiles aged(config_dir_ + "probe");
  aged.Make(config_dir_ + "Backups/QvnDbBackup_old.bkp");
  aged.Make(config_dir_ + "probe_tick");  // the backup made next is a tick newer
  ASSERT_TRUE(Store().StartBackupMove(loop_));
  EXPECT_TRUE(fs::exists(config_dir_ + "Backups/QvnDbBackup_old.bkp"));
  WaitForBackup();
  EXPECT_EQ(FilesIn(config_dir_ + "Backups"),
            (std::set<std::string>{"QvnDbBackup_12_9_2025_12_00_00_PM.bkp"}));
}

TEST_F(BackgroundBackupTest, AFailedWriteIsReportedOnTheStatusLineAndLeavesNoBackup) {
  Start();
  // The backup's temporary name is taken, as by a folder that cannot be written.
  std::ofstream(NewBackup() + ".part") << "someone else's";
  ASSERT_TRUE(Store().StartBackupMove(loop_));
  WaitForBackup();
  const std::string failure = "Ledra Backup failed - your database was *NOT* backed up.";
  const std::string reason = "Cannot create the backup file " + NewBackup() + ".part";
  EXPECT_TRUE(host_.status.back().starts_with(failure + " " + reason)) << host_.status.back();
  // The box and the log say why.
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_TRUE(host_.boxes.front().starts_with("Error..|" + failure + "\r\n\r\n" + reason))
      << host_.boxes.front();
  EXPECT_TRUE(Shows(host_.log, host_.status.back())) << host_.status.back();
  EXPECT_FALSE(fs::exists(NewBackup()));
  EXPECT_EQ(ReadFileBytes(NewBackup() + ".part"), "someone else's");
  EXPECT_FALSE(fs::exists(Staging()));
}

TEST_F(BackgroundBackupTest, AShutdownDuringTheBackupStopsItAndLeavesNoStagingOrPart) {
  Start();
  AddClipWithBlob("big", std::string(200000, 'b'));
  host_.numbers["acNumberEditKeepXBackups"] = 0;
  ASSERT_TRUE(Store().StartBackupMove(loop_));
  Store().DatabaseShutdown();
  EXPECT_FALSE(Store().BackupMoveRunning());
  EXPECT_FALSE(fs::exists(Staging()));
  EXPECT_FALSE(fs::exists(NewBackup() + ".part"));
  // What the worker posted before it stopped is not handled as its end.
  loop_.ProcessMessages();
  EXPECT_EQ(std::find(host_.status.begin(), host_.status.end(), "Completed Backup Maintenance."),
            host_.status.end());
}

// The worker stopped in the middle of the file: neither the backup nor its temporary file nor
// the staging folder is left, and no end is reported.
TEST_F(BackgroundBackupTest, AStopInTheMiddleOfTheFileLeavesNothing) {
  Start();
  AddClipWithBlob("big", std::string(300000, 'b'));
  auto staging = std::make_unique<BackupStagingFolder>(Staging());
  dbe::TBackupSnapshot snapshot;
  Store().LEDRADatabase.SnapshotForBackup(staging->Folder(), "", {"ClipTable", "GroupTable"},
                                          snapshot);
  std::atomic<bool> writing = false;
  std::atomic<bool> released = false;
  std::atomic<bool> finished = false;
  BackgroundBackup::Reports reports;
  reports.progress = [&](std::int32_t) {
    writing = true;
    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  reports.finished = [&](const std::string&, bool) { finished = true; };
  const std::string path = folder_ / "stopped.bkp";
  auto backup = std::make_unique<BackgroundBackup>(std::move(staging), std::move(snapshot), path,
                                                   6, std::move(reports));
  while (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(fs::exists(path + ".part"));
  backup->RequestStop();
  released = true;
  backup.reset();
  EXPECT_FALSE(finished);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(path + ".part"));
  EXPECT_FALSE(fs::exists(Staging()));
}

// A disk with no room for the start-up's backup (a file-size limit stands in for it): the one
// box says that the disk is full and where to free room, the log keeps the error, and no backup
// or part of one is left.
TEST_F(BackgroundBackupTest, ADiskWithoutRoomForTheBackupIsSaidInOneBoxAndLogged) {
  std::string incompressible;
  for (std::uint32_t seed = 11; incompressible.size() < 300000;) {
    seed = seed * 1103515245u + 12345u;
    incompressible += static_cast<char>(seed >> 16);
  }
  Start();
  AddClipWithBlob("big", incompressible);
  {
    const testing_support::ScopedFileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(Store().StartBackupMove(loop_));
    WaitForBackup();
  }
  const std::string failure = "Ledra Backup failed - your database was *NOT* backed up.";
  EXPECT_EQ(host_.boxes,
            (std::vector<std::string>{
                "Error..|" + failure + "\r\n\r\nThe disk is full: the database was not "
                "backed up.\r\n\r\nFree some space on the disk that holds " +
                config_dir_ + "Backups/; the clips stored before are kept."}));
  ASSERT_FALSE(host_.log.empty());
  EXPECT_TRUE(host_.log.back().starts_with(failure + " The disk is full: "))
      << host_.log.back();
  EXPECT_EQ(host_.status.back(), host_.log.back());
  EXPECT_FALSE(fs::exists(NewBackup()));
  EXPECT_FALSE(fs::exists(NewBackup() + ".part"));
}

}  // namespace
}  // namespace clipstore
