// A backup written from a staged snapshot: the same bytes as the directory's own backup of the
// same tables (its moment aside), tables that restore byte for byte, and a write that is
// stopped or fails leaving no backup file.
#include "dbengine/core/maintenance/backup_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "maintenance_fixture.h"

namespace dbe {
namespace {

namespace fs = std::filesystem;

// The header's date and time: after the 16-byte digest and the 8-byte version.
constexpr std::size_t kDateTimeOffset = 24;

class BackupSnapshotTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    CreateClipAndGroupTables();
    fs::create_directories(Staging());
  }

  std::string Staging() const { return backup_dir_ / "staging/"; }
  std::string SnapshotBackupPath() const { return backup_dir_ / "snapshot.bak"; }

  TBackupSnapshot Snap() {
    TBackupSnapshot snapshot;
    directory_.SnapshotForBackup(Staging(), "Daily backup", {kClips, kGroups}, snapshot);
    return snapshot;
  }

  static Bytes WithoutMoment(Bytes bytes) {
    std::fill_n(bytes.begin() + kDateTimeOffset, 8, 0);
    return bytes;
  }
};

TEST_F(BackupSnapshotTest, TheFileIsTheDirectorysOwnBackupAndRestoresByteForByte) {
  const std::vector<Bytes> clips = TableFiles(kClips);
  const std::vector<Bytes> groups = TableFiles(kGroups);
  for (const std::uint8_t level : {std::uint8_t{6}, std::uint8_t{0}}) {
    SCOPED_TRACE(static_cast<int>(level));
    fs::remove_all(Staging());
    fs::create_directories(Staging());
    fs::remove(BackupPath());
    fs::remove(SnapshotBackupPath());
    ASSERT_TRUE(
        directory_.Backup(BackupPath(), "Daily backup", {kClips, kGroups}, level, false, false));
    const TBackupSnapshot snapshot = Snap();
    ASSERT_EQ(snapshot.Files.size(), 6u);  // both tables have BLOB fields
    ASSERT_EQ(WriteBackupFromSnapshot(snapshot, SnapshotBackupPath(), level, nullptr),
              TBackupWriteResult::kWritten);
    EXPECT_EQ(WithoutMoment(ReadWholeFile(SnapshotBackupPath())),
              WithoutMoment(ReadWholeFile(BackupPath())));
    EXPECT_FALSE(fs::exists(SnapshotBackupPath() + ".part"));

    AppendRows(kClips, "later", 3);
    fs::remove(PathOf("GroupTable.idx"));
    ASSERT_TRUE(directory_.Restore(SnapshotBackupPath(), {kClips, kGroups}, false, false));
    EXPECT_EQ(TableFiles(kClips), clips);
    EXPECT_EQ(TableFiles(kGroups), groups);
  }
}

TEST_F(BackupSnapshotTest, TheSnapshotHoldsTheTablesAsTheyWereWhenItWasTaken) {
  const std::vector<Bytes> clips = TableFiles(kClips);
  const TBackupSnapshot snapshot = Snap();
  // Rows added while the backup is written do not reach it.
  AppendRows(kClips, "during", 40);
  ASSERT_EQ(WriteBackupFromSnapshot(snapshot, SnapshotBackupPath(), 6, nullptr),
            TBackupWriteResult::kWritten);
  ASSERT_TRUE(directory_.Restore(SnapshotBackupPath(), {kClips}, false, false));
  EXPECT_EQ(TableFiles(kClips), clips);
}

TEST_F(BackupSnapshotTest, ProgressGrowsToAHundredAndAStopLeavesNoFile) {
  const TBackupSnapshot snapshot = Snap();
  std::vector<std::int32_t> seen;
  ASSERT_EQ(WriteBackupFromSnapshot(snapshot, SnapshotBackupPath(), 6,
                                    [&](std::int32_t percent) {
                                      seen.push_back(percent);
                                      return true;
                                    }),
            TBackupWriteResult::kWritten);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen.back(), 100);

  fs::remove(SnapshotBackupPath());
  int calls = 0;
  EXPECT_EQ(WriteBackupFromSnapshot(snapshot, SnapshotBackupPath(), 6,
                                    [&](std::int32_t) { return ++calls < 2; }),
            TBackupWriteResult::kStopped);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(fs::exists(SnapshotBackupPath()));
  EXPECT_FALSE(fs::exists(SnapshotBackupPath() + ".part"));
}

TEST_F(BackupSnapshotTest, AFailedWriteRaisesAndLeavesWhatWasThere) {
  const TBackupSnapshot snapshot = Snap();
  const struct {
    const char* name;
    std::string path;
    std::string taken;  // made first as a plain file; empty: nothing
  } cases[] = {
      {"missing folder", backup_dir_ / "missing/clips.bak", ""},
      {"name taken by a folder", backup_dir_ / "folder.bak", ""},
      {"temporary name taken", SnapshotBackupPath(), SnapshotBackupPath() + ".part"},
  };
  std::filesystem::create_directories(backup_dir_ / "folder.bak/inside");
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    fs::remove(SnapshotBackupPath());
    fs::remove(SnapshotBackupPath() + ".part");
    const Bytes mine = {1, 2, 3};
    if (!row.taken.empty()) WriteWholeFile(row.taken, mine);
    EXPECT_THROW(WriteBackupFromSnapshot(snapshot, row.path, 6, nullptr), std::system_error);
    if (!row.taken.empty()) {
      EXPECT_EQ(ReadWholeFile(row.taken), mine);
    }
    for (const std::string& path : {row.path, row.path + ".part"}) {
      if (path != row.taken && !fs::is_directory(path)) {
        EXPECT_FALSE(fs::exists(path)) << path;
      }
    }
  }
}

TEST_F(BackupSnapshotTest, ABackupOfTheSameNameIsReplacedAsTheDirectorysOwnBackupDoes) {
  WriteWholeFile(SnapshotBackupPath(), {1, 2, 3});
  ASSERT_EQ(WriteBackupFromSnapshot(Snap(), SnapshotBackupPath(), 6, nullptr),
            TBackupWriteResult::kWritten);
  EXPECT_GT(ReadWholeFile(SnapshotBackupPath()).size(), 100u);
}

TEST_F(BackupSnapshotTest, AMissingTableRaisesAndReleasesTheDirectory) {
  TBackupSnapshot snapshot;
  EXPECT_ANY_THROW(
      directory_.SnapshotForBackup(Staging(), "", {kClips, "Missing"}, snapshot));
  // The transaction bytes and the opened tables were given back: a backup still runs.
  EXPECT_TRUE(directory_.Backup(BackupPath(), "", {kClips, kGroups}, 6, false, false));
}

}  // namespace
}  // namespace dbe
