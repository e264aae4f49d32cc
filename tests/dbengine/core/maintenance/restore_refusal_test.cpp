// What a restore refuses, each time with the logged error line and false: backups of another
// engine, stored index or BLOB file names that are not the table's own, tables this directory
// holds open, and damaged or cut-short backups. Nothing is written outside the directory and a
// refused table keeps its files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "dbengine/core/maintenance/backup_file_layout.h"
#include "maintenance_fixture.h"

namespace dbe {
namespace restore_refusal_test {

std::set<std::string> FolderNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class RestoreRefusalTest : public MaintenanceTest {
 protected:
  void SetUp() override { CollectReports(); }

  // The last log line is the restore's error line with the code.
  void ExpectLoggedError(TErrorCode code) {
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back().rfind("Error during restore of database " + directory_.GetPath() +
                                    " - ",
                                0),
              0u)
        << log_.back();
    EXPECT_NE(log_.back().find("# " + std::to_string(code) + " "), std::string::npos)
        << log_.back();
  }

  // A backup of "ClipTable" with plain copies and the stored names given.
  void WriteCraftedBackup(const std::string& index_name, const std::string& blob_name) {
    TBackupHeader header;
    header.Signature = engine_.SignatureDigest();
    header.TableNames = {kClips};
    Bytes bytes = EncodeBackupHeader(header);
    const Bytes contents(600, 'x');
    auto add = [&](const std::string& name, bool data_file) {
      const Bytes entry = EncodeBackupFileEntry({name, 1, 600}, data_file);
      bytes.insert(bytes.end(), entry.begin(), entry.end());
      bytes.insert(bytes.end(), contents.begin(), contents.end());
    };
    add("ClipTable.dat", true);
    add(index_name, false);
    add(blob_name, false);
    WriteWholeFile(BackupPath(), bytes);
  }
};

TEST_F(RestoreRefusalTest, StoredNamesOtherThanTheTablesOwnAreRefusedAndWriteNothing) {
  CreateTable(kClips, table_fixtures::ClipTableFields());
  const std::vector<Bytes> clips = TableFiles(kClips);
  const std::string outside = backup_dir_ / "qvn-escape.idx";
  const struct {
    const char* name;
    std::string index_name;
    std::string blob_name;
  } cases[] = {
      {"index up a folder", "../qvn-escape", "ClipTable.blb"},
      {"index up a folder with the extension", "../ClipTable.idx", "ClipTable.blb"},
      {"index with a backslash", "..\\ClipTable.idx", "ClipTable.blb"},
      {"index absolute", outside, "ClipTable.blb"},
      {"index of another table", "GroupTable.idx", "ClipTable.blb"},
      {"index without extension", "ClipTable", "ClipTable.blb"},
      {"index with the BLOB extension", "ClipTable.blb", "ClipTable.blb"},
      {"index named dot-dot", "..", "ClipTable.blb"},
      {"BLOBs up a folder", "ClipTable.idx", "../qvn-escape"},
      {"BLOBs absolute", "ClipTable.idx", backup_dir_ / "ClipTable.blb"},
      {"BLOBs of another table", "ClipTable.idx", "GroupTable.blb"},
      {"BLOBs with a drive", "ClipTable.idx", "C:ClipTable.blb"},
  };
  const std::set<std::string> folder = FolderNames(dir_.path());
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    WriteCraftedBackup(row.index_name, row.blob_name);
    EXPECT_FALSE(directory_.Restore(BackupPath(), {kClips}, true, true));
    ExpectLoggedError(LEDRA_BADSIGNATURE);
    EXPECT_EQ(FolderNames(dir_.path()), folder);
    EXPECT_EQ(FolderNames(backup_dir_.path()), std::set<std::string>{"clips.bak"});
    EXPECT_EQ(TableFiles(kClips), clips);
  }
  // The shared temporary folder above holds none of the names either.
  for (const char* name : {"qvn-escape", "ClipTable.idx", "ClipTable.blb"}) {
    EXPECT_FALSE(std::filesystem::exists(dir_.path().parent_path() / name)) << name;
  }

  // The table's own names in another letter case are its own.
  WriteCraftedBackup("CLIPTABLE.IDX", "cliptable.blb");
  EXPECT_TRUE(directory_.Restore(BackupPath(), {kClips}, true, true));
  EXPECT_EQ(TableFiles(kClips), std::vector<Bytes>(3, Bytes(600, 'x')));
  EXPECT_EQ(FolderNames(dir_.path()), folder);
}

TEST_F(RestoreRefusalTest, ABackupOfAnotherEngineIsRefused) {
  CreateClipAndGroupTables();
  ASSERT_TRUE(directory_.Backup(BackupPath(), "", {kGroups}, 6, false, false));
  Bytes backup = ReadWholeFile(BackupPath());
  backup[3] ^= 0xFF;
  WriteWholeFile(BackupPath(), backup);
  EXPECT_FALSE(directory_.Restore(BackupPath(), {kGroups}, false, false));
  ExpectLoggedError(LEDRA_BADSIGNATURE);
  std::string description;
  double date_time = 0;
  std::vector<std::string> tables;
  EXPECT_FALSE(directory_.GetBackupInfo(BackupPath(), description, date_time, tables));

  EXPECT_FALSE(directory_.Restore(backup_dir_ / "missing.bak", {kGroups}, false, false));
  ExpectLoggedError(LEDRA_OSENOENT);
}

TEST_F(RestoreRefusalTest, ATableThisDirectoryHoldsOpenIsRefused) {
  CreateClipAndGroupTables();
  ASSERT_TRUE(directory_.Backup(BackupPath(), "", {kClips, kGroups}, 6, false, false));
  AppendRows(kGroups, "later", 2);
  const std::vector<Bytes> groups = TableFiles(kGroups);
  {
    TDataCursor cursor(directory_);
    cursor.Open(kGroups, false);
    EXPECT_FALSE(directory_.Restore(BackupPath(), {kGroups}, false, false));
    ExpectLoggedError(LEDRA_OSEACCES);
    EXPECT_EQ(TableFiles(kGroups), groups);
    EXPECT_EQ(cursor.GetTableRecordCount(), 7);
    // Another table of the backup is no concern of the open one.
    EXPECT_TRUE(directory_.Restore(BackupPath(), {kClips}, false, false));
  }
  // Kept open after its last cursor closed, the state still holds the table's buffers.
  directory_.KeepTablesOpen = true;
  {
    TDataCursor cursor(directory_);
    cursor.Open(kGroups, false);
  }
  ASSERT_NE(directory_.FindTable(kGroups), nullptr);
  EXPECT_FALSE(directory_.Restore(BackupPath(), {kGroups}, false, false));
  ExpectLoggedError(LEDRA_OSEACCES);
  EXPECT_EQ(TableFiles(kGroups), groups);
}

// The request matches the stored table ignoring letter case, and the files written are the
// stored table's: that table open under its own name is refused before any file is written.
TEST_F(RestoreRefusalTest, AnOpenTableAskedForInAnotherLetterCaseIsRefusedFirst) {
  CreateClipAndGroupTables();
  ASSERT_TRUE(directory_.Backup(BackupPath(), "", {kGroups}, 6, false, false));
  AppendRows(kGroups, "later", 2);
  const std::vector<Bytes> groups = TableFiles(kGroups);
  TDataCursor cursor(directory_);
  cursor.Open(kGroups, false);
  for (const char* requested : {"GROUPTABLE", "grouptable", "GroupTable.DAT"}) {
    SCOPED_TRACE(requested);
    log_.clear();
    EXPECT_FALSE(directory_.Restore(BackupPath(), {requested}, false, false));
    ExpectLoggedError(LEDRA_OSEACCES);
    EXPECT_EQ(std::count_if(log_.begin(), log_.end(),
                            [](const std::string& line) {
                              return line.starts_with("Restoring table");
                            }),
              0);
    EXPECT_EQ(TableFiles(kGroups), groups);
  }
  EXPECT_EQ(cursor.GetTableRecordCount(), 7);
}

TEST_F(RestoreRefusalTest, DamagedAndCutShortBackupsFailCleanly) {
  CreateClipAndGroupTables();
  for (const std::uint8_t level : {std::uint8_t{6}, std::uint8_t{0}}) {
    SCOPED_TRACE(static_cast<int>(level));
    ASSERT_TRUE(directory_.Backup(BackupPath(), "Daily", {kClips, kGroups}, level, false, false));
    const Bytes sound = ReadWholeFile(BackupPath());
    const std::set<std::string> folder = FolderNames(dir_.path());
    std::vector<Bytes> damaged;
    for (std::size_t cut = 1; cut < sound.size(); cut += sound.size() / 23) {
      damaged.emplace_back(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(cut));
    }
    damaged.emplace_back(sound.begin(), sound.end() - 1);
    damaged.push_back(sound);
    damaged.back().push_back(0);  // a byte after the last section
    // Header: digest 0, version 16, date-time 24, description 32 ("Daily"), table count 38,
    // names 42 and 52; the first section: data file name 63, BLOB field count 77, size 81.
    const struct {
      std::size_t offset;
      Bytes value;
    } fields[] = {{38, {0xFF, 0xFF, 0xFF, 0x7F}},
                  {38, {0xFF, 0xFF, 0xFF, 0xFF}},
                  {77, {0xFF, 0xFF, 0xFF, 0xFF}},
                  {77, {0x00, 0x10, 0x00, 0x00}},
                  {81, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
                  {81, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const auto& field : fields) {
      Bytes bad = sound;
      std::copy(field.value.begin(), field.value.end(),
                bad.begin() + static_cast<std::ptrdiff_t>(field.offset));
      damaged.push_back(bad);
    }
    for (const Bytes& bytes : damaged) {
      SCOPED_TRACE(bytes.size());
      WriteWholeFile(BackupPath(), bytes);
      EXPECT_FALSE(directory_.Restore(BackupPath(), {kClips, kGroups}, false, false));
      ASSERT_FALSE(log_.empty());
      EXPECT_EQ(log_.back().rfind("Error during restore of database", 0), 0u);
      EXPECT_EQ(FolderNames(dir_.path()), folder);  // no file left behind
    }
    // Every table restored whole or not at all: both still open and verify.
    for (const char* table : {kClips, kGroups}) {
      TDataCursor cursor(directory_);
      cursor.Open(table, false);
    }
  }
}

}  // namespace restore_refusal_test
}  // namespace dbe
