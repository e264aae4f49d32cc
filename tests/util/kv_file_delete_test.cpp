/*
 * Covers two families of delete helpers that treat absence differently. The plain ones report
 * failure when there is no file to remove, while the shell-style ones count that as success. The
 * shell-style tests run on a fixture that redirects the Trash to a temporary data folder, so that
 * both the moved file and its info record can be read back. Folders must survive both families.
 */
#include "util/kv_file_delete.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "support/file_bytes.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

TEST(RemoveFile, DeletesFilesOnly) {
  TempDir dir;
  WriteFileBytes(dir / "a", "x");
  WriteFileBytes(dir / "b", "x");
  ASSERT_TRUE(os::CreateDirectory(dir / "sub"));
  EXPECT_TRUE(KV_RemoveFile((dir / "a").c_str()));
  EXPECT_TRUE(KV_UnlinkFile((dir / "b").c_str()));
  EXPECT_FALSE(os::IsFile(dir / "a"));
  EXPECT_FALSE(os::IsFile(dir / "b"));
  // The file is already gone from the first call, and a repeated removal is a failure here.
  EXPECT_FALSE(KV_RemoveFile((dir / "a").c_str()));
  EXPECT_FALSE(KV_UnlinkFile((dir / "sub").c_str()));
  EXPECT_TRUE(os::IsDirectory(dir / "sub"));
  EXPECT_FALSE(KV_RemoveFile(nullptr));
}

// Points the Trash at a temporary folder for the test.
class ShellDeleteTest : public ::testing::Test {
 protected:
  // The redirection must be in place before a test recycles anything, or the file would land in
  // the Trash of the user running the tests.
  void SetUp() override { environment_.Set("XDG_DATA_HOME", data_home_.str()); }

  std::string Trash(const std::string& name) const { return data_home_ / ("Trash/" + name); }

  TempDir data_home_;
  TempDir work_;
  testing_support::ScopedEnvironment environment_;
};

TEST_F(ShellDeleteTest, RecyclingMovesTheFileIntoTheTrashWithItsInfo) {
  const std::string file = work_ / "clip 1.png";
  WriteFileBytes(file, "image bytes");

  ASSERT_TRUE(Kvb_RecycleFile(file));

  EXPECT_FALSE(os::IsFile(file));
  EXPECT_EQ(ReadFileBytes(Trash("files/clip 1.png")), "image bytes");
  const std::string info = ReadFileBytes(Trash("info/clip 1.png.trashinfo"));
  // The blank in the name must appear as %20 in the Path line, while the file under files/ keeps
  // its plain name. The pattern ends at the equals sign because the date changes with each run.
  EXPECT_TRUE(std::regex_search(
      info, std::regex("^\\[Trash Info\\]\nPath=" + (work_.path() / "clip%201.png").string() +
                       "\nDeletionDate=")))
      << info;
}

TEST_F(ShellDeleteTest, PlainDeleteBypassesTheTrash) {
  const std::string file = work_ / "a.txt";
  WriteFileBytes(file, "x");
  ASSERT_TRUE(Kvb_ShellDeleteFile(file, false));
  EXPECT_FALSE(os::IsFile(file));
  // An empty name yields the Trash folder itself. It must not even have been created, which is
  // stricter than finding it empty.
  EXPECT_FALSE(os::IsDirectory(Trash("")));
}

TEST_F(ShellDeleteTest, NothingToDeleteIsSuccessAndTouchesNothing) {
  ASSERT_TRUE(os::CreateDirectory(work_ / "folder"));
  WriteFileBytes(work_ / "folder/inner", "kept");
  for (const bool to_trash : {true, false}) {
    SCOPED_TRACE(to_trash ? "to the Trash" : "plain");
    EXPECT_TRUE(Kvb_ShellDeleteFile(work_ / "missing.txt", to_trash));
    // A folder counts as nothing to delete: the call succeeds, yet the folder and its content
    // stay.
    EXPECT_TRUE(Kvb_ShellDeleteFile(work_ / "folder", to_trash));
    EXPECT_TRUE(Kvb_ShellDeleteFile("", to_trash));
  }
  EXPECT_EQ(ReadFileBytes(work_ / "folder/inner"), "kept");
  EXPECT_FALSE(os::IsDirectory(Trash("")));
}

TEST_F(ShellDeleteTest, ALongPathIsDeletedWholeNotShortened) {
  // A path of more than 257 characters whose first 257 name another file.
  const std::string folder = work_ / std::string(200, 'd');
  ASSERT_TRUE(os::CreateDirectory(folder));
  const std::string file = folder + "/" + std::string(120, 'f');
  const std::string decoy = file.substr(0, 257);
  ASSERT_GT(file.size(), 257u);
  // The cut must fall inside the file name, or the decoy would not be a neighbour of the target.
  // With 200 characters of folder name and two slashes, that holds while the temporary folder's
  // path is shorter than 55 characters.
  ASSERT_GT(decoy.size(), folder.size() + 1);
  WriteFileBytes(file, "target");
  WriteFileBytes(decoy, "decoy");

  ASSERT_TRUE(Kvb_ShellDeleteFile(file, false));

  EXPECT_FALSE(os::IsFile(file));
  EXPECT_EQ(ReadFileBytes(decoy), "decoy");
}

}  // namespace
