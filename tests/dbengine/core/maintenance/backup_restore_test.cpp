// Backup and restore of the clip and group tables: byte-identical round trips at both kinds of
// copy, restoring one table of several, the backup's description, and the exact log lines and
// progress texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dbengine/core/engine/file_copy.h"
#include "dbengine/core/values/value_bytes.h"
#include "maintenance_fixture.h"
#include "platform/classlib/date_time.h"

namespace dbe {
namespace {

class BackupRestoreTest : public MaintenanceTest {
 protected:
  void SetUp() override { CreateClipAndGroupTables(); }

  // Level 6 gives the compressed kind of copy and level 0 the other, so tests that loop over both
  // cover each reading path of the restore.
  bool BackUpBoth(std::uint8_t level) {
    return directory_.Backup(BackupPath(), "Daily backup", {kClips, kGroups}, level, true, true);
  }

  std::string Db() const { return directory_.GetPath(); }
};

TEST_F(BackupRestoreTest, BothTablesComeBackByteForByteAtEitherCopyKind) {
  for (const std::uint8_t level : {std::uint8_t{6}, std::uint8_t{0}}) {
    SCOPED_TRACE(static_cast<int>(level));
    // Read anew in each round; since the first restore brings the tables back, the second round
    // starts from the same contents.
    const std::vector<Bytes> clips = TableFiles(kClips);
    const std::vector<Bytes> groups = TableFiles(kGroups);
    ASSERT_TRUE(BackUpBoth(level));
    // The two tables are disturbed differently: the clip files change and must be overwritten,
    // while a group file is gone and must be created again.
    AppendRows(kClips, "later", 3);
    std::filesystem::remove(PathOf("GroupTable.idx"));

    // Collecting the log lets a failed restore print its last line; the streamed text is evaluated
    // only when the assertion fails.
    CollectReports();
    ASSERT_TRUE(directory_.Restore(BackupPath(), {kClips, kGroups}, true, true))
        << log_.back();
    EXPECT_EQ(TableFiles(kClips), clips);
    EXPECT_EQ(TableFiles(kGroups), groups);
    TDataCursor cursor(directory_);
    cursor.Open(kClips, false);  // the header checks pass
    // The fixture's 80 rows, without the three appended after the backup.
    EXPECT_EQ(cursor.GetTableRecordCount(), 80);
  }
  // Nothing but the tables' files and the lock file is left in the folder.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no defined order, so the names are sorted before the exact comparison,
  // which also catches leftover temporary files.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ClipTable.blb", "ClipTable.dat", "ClipTable.idx",
                                             "GroupTable.blb", "GroupTable.dat", "GroupTable.idx",
                                             "ledra.lck"}));
}

TEST_F(BackupRestoreTest, CompressedCopiesStartWithTheMarkerAndTheLevel) {
  ASSERT_TRUE(BackUpBoth(6));
  const Bytes backup = ReadWholeFile(BackupPath());
  // Header: digest, version, date-time, description, count and the two names.
  std::size_t at = 16 + 8 + 8 + 1 + 12 + 4 + 1 + 9 + 1 + 10;
  // The header lengths add up to 70, where the first file entry begins. The size check comes
  // before the indexing below, whose furthest read for this layout is byte 112.
  ASSERT_GT(backup.size(), at + 64);
  EXPECT_TRUE(std::equal(engine_.SignatureDigest().begin(), engine_.SignatureDigest().end(),
                         backup.begin()));
  EXPECT_EQ(ReadInt64LE(std::span(backup).subspan(16, 8)), 43000);
  const std::string data_name(backup.begin() + static_cast<std::ptrdiff_t>(at + 1),
                              backup.begin() + static_cast<std::ptrdiff_t>(at + 1 + backup[at]));
  EXPECT_EQ(data_name, "ClipTable.dat");
  // Skips the length byte and the 13 characters of the name, from 70 to 84, where the BLOB count
  // and then the file size stand.
  at += 1 + backup[at];
  EXPECT_EQ(ReadInt32LE(std::span(backup).subspan(at, 4)), 4);  // BLOB fields
  EXPECT_EQ(ReadInt64LE(std::span(backup).subspan(at + 4, 8)),
            static_cast<std::int64_t>(TableFiles(kClips)[0].size()));
  // Four bytes of count and eight of size lead to 96, the start of the copied data.
  at += 12;
  EXPECT_TRUE(std::equal(CompressedCopyMarker().begin(), CompressedCopyMarker().end(),
                         backup.begin() + static_cast<std::ptrdiff_t>(at)));
  // The level is the byte at 112, sixteen past the start of the marker.
  EXPECT_EQ(backup[at + 16], 6);
}

TEST_F(BackupRestoreTest, RestoringOnlyTheSecondTableReadsPastTheFirst) {
  for (const std::uint8_t level : {std::uint8_t{6}, std::uint8_t{0}}) {
    SCOPED_TRACE(static_cast<int>(level));
    const std::vector<Bytes> groups = TableFiles(kGroups);
    ASSERT_TRUE(BackUpBoth(level));
    AppendRows(kClips, "later", 2);
    AppendRows(kGroups, "later", 2);
    // Taken after the appends, so the comparison below proves that the clip table kept its new
    // rows and was not restored along with the groups.
    const std::vector<Bytes> changed_clips = TableFiles(kClips);

    // The name may carry the data extension and any letter case.
    ASSERT_TRUE(directory_.Restore(BackupPath(), {"grouptable.dat", "NotInBackup"}, false, false));
    // The restore succeeded although "NotInBackup" is not in the file: a requested name that is
    // absent there does not make it fail.
    EXPECT_EQ(TableFiles(kGroups), groups);
    EXPECT_EQ(TableFiles(kClips), changed_clips);
  }
}

TEST_F(BackupRestoreTest, ATableRestoresIntoTheInMemoryDatabase) {
  ASSERT_TRUE(BackUpBoth(6));
  // The name "Memory" with an empty path selects the in-memory database, so the group table is
  // read from a disk backup into a directory without a folder.
  TDataDirectory memory(session_, "", "Memory");
  ASSERT_TRUE(memory.Restore(BackupPath(), {kGroups}, false, false));
  TDataCursor cursor(memory);
  cursor.Open(kGroups, false);
  EXPECT_EQ(cursor.GetTableRecordCount(), 5);
  std::vector<std::string> left;
  engine_.ListFiles(true, "*.rst", left, true, false);
  EXPECT_TRUE(left.empty());  // no temporary file stays behind
}

TEST_F(BackupRestoreTest, BackupInformationListsTheDescriptionAndTables) {
  // The clock is read before the backup and again after it, and the stored moment must lie
  // between; both bounds are inclusive because the clock may not advance in so short a time.
  const double before = classlib::Now();
  ASSERT_TRUE(directory_.Backup(BackupPath(), "Daily backup", {"ClipTable.dat", kGroups}, 6,
                                false, false));
  std::string description;
  double date_time = 0;
  std::vector<std::string> tables;
  ASSERT_TRUE(directory_.GetBackupInfo(BackupPath(), description, date_time, tables));
  EXPECT_EQ(description, "Daily backup");
  // The first table was requested as "ClipTable.dat" but is listed without its extension.
  EXPECT_EQ(tables, (std::vector<std::string>{kClips, kGroups}));
  EXPECT_GE(date_time, before);
  EXPECT_LE(date_time, classlib::Now());

  EXPECT_FALSE(directory_.GetBackupInfo(backup_dir_ / "missing.bak", description, date_time,
                                        tables));
  // The earlier call left two names in the vector, so this shows that a failed call clears the
  // list rather than leaving old names in it.
  EXPECT_TRUE(tables.empty());
}

TEST_F(BackupRestoreTest, TheLogAndProgressFollowEachStep) {
  CollectReports();
  ASSERT_TRUE(BackUpBoth(6));
  const std::string db = Db();
  // Thirteen lines: the start, the file's creation, five for each of the two tables, and the
  // completion. Asserting the count first keeps the fixed indexes below in range.
  ASSERT_EQ(log_.size(), 13u);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test; the time that follows varies.
  EXPECT_EQ(log_[0].rfind("Backup of database " + db + " started at ", 0), 0u);
  // The sizes can be read after the backup, since a backup leaves the table files unchanged.
  const std::vector<Bytes> clips = TableFiles(kClips);
  const std::vector<Bytes> groups = TableFiles(kGroups);
  auto size = [](const Bytes& bytes) { return std::to_string(bytes.size()); };
  const std::vector<std::string> middle = {
      "Backup file " + BackupPath() + " created",
      "Starting backup of table ClipTable",
      "Backing up table ClipTable (data) " + size(clips[0]) + " bytes",
      "Backing up table ClipTable (index) " + size(clips[1]) + " bytes",
      "Backing up table ClipTable (BLOBs) " + size(clips[2]) + " bytes",
      "Backup of table ClipTable completed",
      "Starting backup of table GroupTable",
      "Backing up table GroupTable (data) " + size(groups[0]) + " bytes",
      "Backing up table GroupTable (index) " + size(groups[1]) + " bytes",
      "Backing up table GroupTable (BLOBs) " + size(groups[2]) + " bytes",
      "Backup of table GroupTable completed"};
  EXPECT_EQ(std::vector<std::string>(log_.begin() + 1, log_.end() - 1), middle);
  EXPECT_EQ(log_[12].rfind("Backup of database " + db + " completed at ", 0), 0u);
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.front(), std::make_pair(std::string("ClipTable (data)"), 0));
  EXPECT_NE(std::find(progress_.begin(), progress_.end(),
                      std::make_pair(std::string("GroupTable (BLOBs)"), 100)),
            progress_.end());

  // Cleared so that the counts and the first and last entries below belong to the restore alone.
  log_.clear();
  progress_.clear();
  ASSERT_TRUE(directory_.Restore(BackupPath(), {kGroups}, true, true));
  // Eight lines: the start, the file read, five for the group table, and the completion. The clip
  // table gets none although the backup holds it, because it was not requested.
  ASSERT_EQ(log_.size(), 8u);
  EXPECT_EQ(log_[0].rfind("Restore of database " + db + " started at ", 0), 0u);
  EXPECT_EQ(std::vector<std::string>(log_.begin() + 1, log_.end() - 1),
            (std::vector<std::string>{
                "Backup file " + BackupPath() + " read", "Starting restore of table GroupTable",
                "Restoring table GroupTable (data) " + size(groups[0]) + " bytes",
                "Restoring table GroupTable (indexes) " + size(groups[1]) + " bytes",
                "Restoring table GroupTable (BLOBs) " + size(groups[2]) + " bytes",
                "Restore of table GroupTable completed"}));
  EXPECT_EQ(log_[7].rfind("Restore of database " + db + " completed at ", 0), 0u);
  EXPECT_EQ(progress_.front(), std::make_pair(std::string("GroupTable (data)"), 0));
  EXPECT_EQ(progress_.back(), std::make_pair(std::string("GroupTable (BLOBs)"), 100));
}

TEST_F(BackupRestoreTest, AFailedBackupLeavesNoFile) {
  CollectReports();
  // The existing table is named first and the missing one second, so one valid table does not save
  // the backup: the call returns false and no partial file remains.
  EXPECT_FALSE(directory_.Backup(BackupPath(), "", {kClips, "Missing"}, 6, false, false));
  EXPECT_FALSE(std::filesystem::exists(BackupPath()));
  ASSERT_FALSE(log_.empty());
  // The error is logged last even though both trailing arguments are false here.
  EXPECT_EQ(log_.back().rfind("Error during backup of database " + Db() + " - ", 0), 0u);
  // Only the error number is looked for, which leaves the wording around it free to change.
  EXPECT_NE(log_.back().find("11010"), std::string::npos);
}

}  // namespace
}  // namespace dbe
