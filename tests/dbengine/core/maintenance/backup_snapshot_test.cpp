// A backup written from a snapshot: the same bytes as the directory's own backup of the same
// tables (its moment aside) whatever this process writes into them after the snapshot, tables
// that restore byte for byte, a snapshot that copies no table file and leaves nothing behind,
// and a write that is stopped or fails leaving no backup file.
#include "dbengine/core/maintenance/backup_snapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <system_error>
#include <thread>

#include "dbengine/core/files/copy_before_write.h"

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

  std::set<std::string> StagingFiles() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Staging())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // The changes below are named from outside the class (the table of cases).
 public:
  // Changes every row whose number divides by every, as change(cursor, record) says, through
  // an exclusive cursor of its own (the table is opened again for it).
  void ChangeRows(const std::string& table, int every,
                  const std::function<void(TDataCursor&, Bytes&)>& change) {
    TDataCursor cursor(directory_);
    cursor.Open(table, true);
    cursor.SetIndexNumber(0);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    int row = 0;
    while (cursor.GetNextRecord(record) == 0) {
      if (++row % every == 0) change(cursor, record);
    }
  }

  void RetitleAndDeleteRows() {
    ChangeRows(kClips, 3, [](TDataCursor& cursor, Bytes& record) {
      const std::string text = "changed title, longer than the one before";
      cursor.PutField(cursor.GetTableFieldNumber("Title"), record,
                      std::span(reinterpret_cast<const std::uint8_t*>(text.c_str()),
                                text.size() + 1));
      cursor.ModifyRecord(record, true, false, false);
    });
    ChangeRows(kClips, 5, [](TDataCursor& cursor, Bytes& record) {
      cursor.DeleteRecord(record, false);
    });
  }

  void GrowBlobs() {
    ChangeRows(kClips, 4, [](TDataCursor& cursor, Bytes& record) {
      const std::int32_t blob = cursor.GetTableFieldNumber("ClipBlob");
      const Bytes bytes(70000, 0x5A);
      cursor.OpenBlob(blob, record, kBlobReadWrite, true, true);
      cursor.PutBlob(blob, record, 0, bytes.data(), static_cast<std::int32_t>(bytes.size()), true);
      cursor.ModifyRecord(record, true, false, false);
    });
  }

  void EmptyClips() {
    TDataCursor cursor(directory_);
    cursor.Open(kClips, true);
    cursor.EmptyTable();
  }

  void RecreateGroups() {
    CreateTable(kGroups, table_fixtures::GroupTableFields(), "Groups", true);
    AppendRows(kGroups, "new group", 3);
  }

  void AppendManyRows() { AppendRows(kClips, "after the snapshot", 300); }
};

// What this process may do to the tables while a snapshot of them is written.
struct Changes {
  const char* name;
  void (BackupSnapshotTest::*apply)();
};
constexpr Changes kChanges[] = {
    {"rows appended", &BackupSnapshotTest::AppendManyRows},
    {"rows retitled and deleted", &BackupSnapshotTest::RetitleAndDeleteRows},
    {"BLOBs grown", &BackupSnapshotTest::GrowBlobs},
    {"table emptied", &BackupSnapshotTest::EmptyClips},
    {"table created again over its files", &BackupSnapshotTest::RecreateGroups},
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

// Each change once after the snapshot and before the write, and once from the middle of the
// write: the backup is still the directory's own backup of the snapshot's moment.
TEST_F(BackupSnapshotTest, WritesOfThisProcessAfterTheSnapshotDoNotReachTheBackup) {
  for (const bool during : {false, true}) {
    for (const Changes& change : kChanges) {
      SCOPED_TRACE(std::string(change.name) + (during ? " during the write" : " before it"));
      fs::remove(BackupPath());
      fs::remove(SnapshotBackupPath());
      ASSERT_TRUE(directory_.Backup(BackupPath(), "Daily backup", {kClips, kGroups}, 6, false,
                                    false));
      {
        const TBackupSnapshot snapshot = Snap();
        bool changed = false;
        const auto apply = [&] {
          if (!changed) (this->*change.apply)();
          changed = true;
        };
        if (!during) apply();
        ASSERT_EQ(WriteBackupFromSnapshot(snapshot, SnapshotBackupPath(), 6,
                                          [&](std::int32_t percent) {
                                            if (percent >= 20) apply();
                                            return true;
                                          }),
                  TBackupWriteResult::kWritten);
        EXPECT_TRUE(changed);
      }
      EXPECT_EQ(WithoutMoment(ReadWholeFile(SnapshotBackupPath())),
                WithoutMoment(ReadWholeFile(BackupPath())));
    }
  }
}

// The writer on a thread of its own while this thread changes the tables (and ThreadSanitizer
// watches the blocks' hand-over): the writer waits at its first report for the first change,
// so the rest of the file is read while the later ones are made.
TEST_F(BackupSnapshotTest, AWriterOnAnotherThreadReadsTheSnapshotsMomentWhileTablesChange) {
  AppendRows(kClips, "more", 400);
  ASSERT_TRUE(
      directory_.Backup(BackupPath(), "Daily backup", {kClips, kGroups}, 1, false, false));
  const TBackupSnapshot snapshot = Snap();
  std::atomic<bool> first_change_made = false;
  TBackupWriteResult result = TBackupWriteResult::kStopped;
  std::thread writer([&] {
    result = WriteBackupFromSnapshot(snapshot, SnapshotBackupPath(), 1, [&](std::int32_t) {
      while (!first_change_made) std::this_thread::yield();
      return true;
    });
  });
  GrowBlobs();
  first_change_made = true;
  RetitleAndDeleteRows();
  AppendManyRows();
  EmptyClips();
  writer.join();
  ASSERT_EQ(result, TBackupWriteResult::kWritten);
  EXPECT_EQ(WithoutMoment(ReadWholeFile(SnapshotBackupPath())),
            WithoutMoment(ReadWholeFile(BackupPath())));
}

// The operating-system files are kept, not copied: the staging folder holds the side file
// alone, and that too goes with the snapshot, which no write sees any more then.
TEST_F(BackupSnapshotTest, TheSnapshotCopiesNoTableFileAndLeavesNothingBehind) {
  {
    const TBackupSnapshot snapshot = Snap();
    EXPECT_EQ(StagingFiles(), std::set<std::string>{kSnapshotSideFileName});
    EXPECT_EQ(fs::file_size(Staging() + kSnapshotSideFileName), 0u);
    EXPECT_TRUE(TCopyBeforeWrite::Instance().Active());
    AppendManyRows();
    EXPECT_GT(fs::file_size(Staging() + kSnapshotSideFileName), 0u);
  }
  EXPECT_TRUE(StagingFiles().empty());
  EXPECT_FALSE(TCopyBeforeWrite::Instance().Active());
  // A snapshot that fails part-way keeps nothing either.
  TBackupSnapshot snapshot;
  EXPECT_ANY_THROW(directory_.SnapshotForBackup(Staging(), "", {kClips, "Missing"}, snapshot));
  EXPECT_TRUE(StagingFiles().empty());
  EXPECT_FALSE(TCopyBeforeWrite::Instance().Active());
}

// In-memory tables are no operating-system files: the snapshot copies them into the staging
// folder, and the backup is still the directory's own.
TEST_F(BackupSnapshotTest, InMemoryTablesAreCopiedIntoTheStagingFolder) {
  {
    TDataCursor source(directory_);
    source.Open(kClips, false);
    source.CopyTable("\\Memory\\", kClips, true);
  }
  TDataDirectory& memory = *session_.OpenDirectory("Memory", "", 0, false, true);
  ASSERT_TRUE(memory.Backup(BackupPath(), "Daily backup", {kClips}, 6, false, false));
  {
    TBackupSnapshot snapshot;
    memory.SnapshotForBackup(Staging(), "Daily backup", {kClips}, snapshot);
    EXPECT_EQ(snapshot.KeptFiles, nullptr);
    ASSERT_EQ(snapshot.Files.size(), 3u);
    std::set<std::string> staged;
    for (const TBackupSnapshotFile& file : snapshot.Files) {
      EXPECT_EQ(file.Kept, nullptr);
      staged.insert(fs::path(file.StagedPath).filename().string());
    }
    EXPECT_EQ(StagingFiles(), staged);
    ASSERT_EQ(WriteBackupFromSnapshot(snapshot, SnapshotBackupPath(), 6, nullptr),
              TBackupWriteResult::kWritten);
  }
  EXPECT_EQ(WithoutMoment(ReadWholeFile(SnapshotBackupPath())),
            WithoutMoment(ReadWholeFile(BackupPath())));
  session_.CloseDirectory(&memory, false);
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
