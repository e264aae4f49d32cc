/*
 * Drives one directory object over real files in a temporary folder: creating, opening, sharing,
 * renaming and deleting tables, then the read-only case, temporary names and the callbacks. Tables
 * are counted by open: each create or open needs a matching release, and the last release drops
 * the table from the directory's list unless the directory keeps its files open. Refusals are
 * checked by error code, and outcomes by the table counters, the list and the files on disk.
 */
#include "dbengine/core/engine/data_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "platform/os/files.h"

namespace dbe {
namespace {

class DataDirectoryTest : public DiskDirectoryTest {
 protected:
  // A new table of the name, released again.
  void CreateReleased(const std::string& name) {
    // A created table comes back open and counted, so without the release a later exclusive open
    // or delete of it would be refused.
    TDataTable& table = directory_.CreateTable(name, TestTableDefinition(), false);
    directory_.ReleaseTable(table, false, false, nullptr, nullptr);
  }

  TDataTable& Open(const std::string& name, bool exclusive = false) {
    return directory_.OpenTable(name, {}, exclusive, false, nullptr, nullptr, false, true);
  }
};

TEST_F(DataDirectoryTest, TablesOpenAndCloseThroughTheDirectory) {
  CreateReleased("Clips");
  // The release was the only one outstanding, so the list is empty while the files stay on disk,
  // which the existence checks below rely on.
  EXPECT_TRUE(directory_.Tables().empty());
  EXPECT_TRUE(directory_.TableExists("Clips", false, false));
  EXPECT_TRUE(directory_.TableExists("Clips.dat", false, false));
  EXPECT_FALSE(directory_.TableExists("Other", false, false));
  EXPECT_FALSE(directory_.TableExists("Clips", true, false));

  TDataTable& first = Open("Clips");
  // Blanks around the name are dropped before the lookup, so this finds the table already open and
  // raises its counts instead of making a second object.
  TDataTable& second = Open(" Clips ");
  EXPECT_EQ(&first, &second);
  // The file system has no table of the name in other letters.
  EXPECT_EQ(CodeOf([&] { Open("CLIPS"); }), LEDRA_OSENOENT);
  EXPECT_EQ(first.OpenCount, 2);
  EXPECT_EQ(first.UseCount, 2);
  // Two shared opens are outstanding, so an exclusive open, a create over the table and a delete
  // are each refused with the same code.
  EXPECT_EQ(CodeOf([&] { Open("Clips", true); }), LEDRA_OSEACCES);
  EXPECT_EQ(CodeOf([&] { directory_.CreateTable("Clips", TestTableDefinition(), false); }),
            LEDRA_OSEACCES);
  EXPECT_EQ(CodeOf([&] { directory_.DeleteTable("Clips"); }), LEDRA_OSEACCES);
  // Both references name one object: the count goes from 2 to 1 here and the table stays listed;
  // the second release takes it to 0 and off the list.
  directory_.ReleaseTable(first, false, false, nullptr, nullptr);
  EXPECT_EQ(directory_.Tables().size(), 1u);
  directory_.ReleaseTable(first, false, false, nullptr, nullptr);
  EXPECT_TRUE(directory_.Tables().empty());

  std::vector<std::string> names;
  directory_.GetTableNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"Clips"});
}

TEST_F(DataDirectoryTest, AMissingTableAndAForeignStateAreRefused) {
  EXPECT_EQ(CodeOf([&] { Open("Nowhere"); }), LEDRA_OSENOENT);
  EXPECT_TRUE(directory_.Tables().empty());
  // Built directly on the directory but never opened through it, so it is not in the list that a
  // release searches.
  TDataTable stranger(directory_, "Stranger");
  EXPECT_EQ(CodeOf([&] { directory_.ReleaseTable(stranger, false, false, nullptr, nullptr); }),
            LEDRA_OSENOENT);
}

TEST_F(DataDirectoryTest, ALongNameReachesTheTableOfItsFirstSixtyCharacters) {
  // 70 characters, of which the first 60 become the file name; the long and the cut name must then
  // reach one object.
  const std::string long_name(70, 'n');
  const std::string cut = long_name.substr(0, 60);
  CreateReleased(long_name);
  EXPECT_TRUE(Exists(cut + ".dat"));
  TDataTable& by_long = Open(long_name);
  TDataTable& by_cut = Open(cut);
  EXPECT_EQ(&by_long, &by_cut);
  EXPECT_EQ(by_long.Name(), cut);
}

TEST_F(DataDirectoryTest, RenameAndDeleteTheFiles) {
  CreateReleased("Clips");
  directory_.RenameTable("Clips", directory_, false, "Archive");
  EXPECT_FALSE(Exists("Clips.dat"));
  EXPECT_TRUE(Exists("Archive.dat"));
  EXPECT_TRUE(Exists("Archive.idx"));
  directory_.DeleteTable("Archive");
  EXPECT_FALSE(Exists("Archive.dat"));
  EXPECT_FALSE(Exists("Archive.idx"));
}

TEST_F(DataDirectoryTest, KeptFilesStayOpenUntilRenamedOrDeleted) {
  CreateReleased("Clips");
  // Set only after the first create and release, so the table is opened afresh below and its
  // release is the first to leave files open.
  directory_.KeepTablesOpen = true;
  TDataTable& table = Open("Clips");
  directory_.ReleaseTable(table, false, false, nullptr, nullptr);
  ASSERT_EQ(directory_.FindTable("Clips"), &table);
  EXPECT_TRUE(table.IsOpen);
  EXPECT_EQ(table.OpenCount, 0);
  // A kept table with an open count of 0 does not block a create of the same name, unlike one in
  // use. The new definition adds a BLOB file, whose presence shows that the files were really
  // replaced.
  directory_.ReleaseTable(directory_.CreateTable("Clips", TestTableDefinition(true), false), false,
                          false, nullptr, nullptr);
  EXPECT_TRUE(Exists("Clips.blb"));  // made anew over the kept files
  TDataTable& kept = Open("Clips");
  directory_.ReleaseTable(kept, false, false, nullptr, nullptr);
  EXPECT_TRUE(kept.IsOpen);
  // The table is still open here, but only as a kept one, so the delete closes it and removes it
  // from the list.
  directory_.DeleteTable("Clips");
  EXPECT_EQ(directory_.FindTable("Clips"), nullptr);
  EXPECT_FALSE(Exists("Clips.dat"));
}

// Permission bits do not stop root, so the lock file is marked read-only the way the platform
// reads the attribute.
// The folder is one that no directory of this process has open, so that its lock file object is
// opened anew.
TEST_F(DataDirectoryTest, AReadOnlyDirectoryRefusesWritesAndStillReads) {
  const std::string folder = dir_ / "ro/";
  std::filesystem::create_directory(folder);
  {
    // The inner scope ends this directory before the attribute is set; creating it also makes the
    // lock file that is marked next.
    TDataDirectory writer(session_, folder, "ro");
    writer.ReleaseTable(writer.CreateTable("Clips", TestTableDefinition(), false), false, false,
                        nullptr, nullptr);
  }
  ASSERT_TRUE(os::SetReadOnly(folder + "ledra.lck", true));
  TDataDirectory read_only(session_, folder, "ro");
  ASSERT_TRUE(read_only.ReadOnly);
  EXPECT_EQ(CodeOf([&] { read_only.CreateTable("New", TestTableDefinition(), false); }),
            LEDRA_OSEACCES);
  EXPECT_EQ(CodeOf([&] { read_only.RenameTable("Clips", read_only, false, "Other"); }),
            LEDRA_OSEACCES);
  EXPECT_EQ(CodeOf([&] { read_only.DeleteTable("Clips"); }), LEDRA_OSEACCES);
  TDataTable& table = read_only.OpenTable("Clips", {}, false, false, nullptr, nullptr, false, true);
  EXPECT_TRUE(table.IsOpen);
  // Starting a transaction here raises no error; it simply leaves the directory outside one.
  read_only.StartTransaction(false);
  EXPECT_FALSE(read_only.InTransaction);
}

TEST_F(DataDirectoryTest, TemporaryTableNamesCountUpFromTheThreadDigits) {
  const std::string first = directory_.GetTempTableName();
  ASSERT_GE(first.size(), 5u);
  EXPECT_EQ(first.substr(first.size() - 5), "0.dat");
  // Dropping the four characters of ".dat" leaves the base name. If the first name were "120.dat",
  // the base would be "120", and with that table present the next name would be "121.dat".
  const std::string base = first.substr(0, first.size() - 4);
  // Temporary files go at their last close: the table stays open.
  directory_.CreateTable(base, TestTableDefinition(), true);
  const std::string second = directory_.GetTempTableName();
  EXPECT_EQ(second, base.substr(0, base.size() - 1) + "1.dat");
}

TEST_F(DataDirectoryTest, ProgressAndLogReachTheirCallbacksOnlyWhenSet) {
  std::vector<std::string> seen;
  // With no callback set both calls must do nothing; the final comparison would show a stray
  // "ignored" entry.
  directory_.ReportProgress("ignored", 50);
  directory_.ReportLog("ignored");
  // The callbacks capture nothing and reach the vector through the user data pointer, so both
  // append to one list and their order can be checked.
  directory_.SetProgressCallback(
      &seen, [](void* user_data, const std::string& text, std::int32_t percent) {
        static_cast<std::vector<std::string>*>(user_data)->push_back(text + " " +
                                                                     std::to_string(percent));
      });
  directory_.SetLogCallback(&seen, [](void* user_data, const std::string& text) {
    static_cast<std::vector<std::string>*>(user_data)->push_back(text);
  });
  directory_.ReportProgress("Backing up", 40);
  directory_.ReportLog("Clips copied");
  EXPECT_EQ(seen, (std::vector<std::string>{"Backing up 40", "Clips copied"}));
}

}  // namespace
}  // namespace dbe
