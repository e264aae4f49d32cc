/*
 * Separates what the written form of a path says from whether something exists there. The form
 * rules are checked on plain strings, while the existence tests share a fixture that makes one
 * real file and one real folder. A file lookup must reject folders and a folder lookup must reject
 * files. A folder in UNC form is reported as absent even where the file system would find it.
 */
#include "util/kv_existence.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/os/files.h"
#include "support/temp_dir.h"

namespace {

TEST(KvPathForm, UncAndSkipRules) {
  const struct {
    const char* path;
    bool unc;
    bool skip;
  } cases[] = {
      {"\\\\server\\share", true, true},
      {"//server/share", true, true},
      {"/usr/bin", false, false},
      {"C:\\dir", false, true},
      {"relative/name", false, true},
      {"", false, false},
  };
  // Skipping is the wider rule: it covers the UNC rows and also drive letters and relative names.
  // Rooted paths and the empty string are not skipped.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(KV_IsUncPath(row.path), row.unc);
    EXPECT_EQ(KV_ShouldSkipFileCheck(row.path), row.skip);
  }
  EXPECT_FALSE(KV_IsUncPath(nullptr));
  EXPECT_FALSE(KV_ShouldSkipFileCheck(nullptr));
}

class KvExistence : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_ / "file.txt";
    // The stream is a temporary, so the file is closed and complete before any test looks at it.
    std::ofstream(file_) << "x";
    folder_ = dir_ / "sub";
    ASSERT_TRUE(os::CreateDirectory(folder_));
  }

  testing_support::TempDir dir_;
  std::string file_;
  std::string folder_;
};

TEST_F(KvExistence, FileExistsAsksTheFileSystem) {
  EXPECT_TRUE(KV_FileExists(file_.c_str()));
  EXPECT_FALSE(KV_FileExists(folder_.c_str()));
  EXPECT_FALSE(KV_FileExists((dir_ / "missing").c_str()));
  EXPECT_FALSE(KV_FileExists(""));
  EXPECT_FALSE(KV_FileExists(nullptr));
  // Foreign forms are looked up too, and nothing exists there.
  EXPECT_FALSE(KV_FileExists("C:\\no\\such.txt"));
  EXPECT_FALSE(KV_FileExists("\\\\server\\share\\x.txt"));
  EXPECT_FALSE(KV_FileExists("//qvn-no-server/share/x.txt"));
}

TEST_F(KvExistence, RelativePathResolvesAgainstTheCurrentFolder) {
  const std::string previous = os::CurrentDirectory();
  ASSERT_TRUE(os::SetCurrentDirectory(dir_.str()));
  EXPECT_TRUE(KV_FileExists("file.txt"));
  EXPECT_FALSE(KV_FileExists("missing.txt"));
  EXPECT_TRUE(KV_FolderExists("sub"));
  // The current folder belongs to the whole process, so it must be put back for later tests. The
  // checks above use EXPECT, which lets a failure still reach this line.
  ASSERT_TRUE(os::SetCurrentDirectory(previous));
}

TEST_F(KvExistence, FolderExists) {
  EXPECT_TRUE(KV_FolderExists(folder_.c_str()));
  EXPECT_TRUE(KV_FolderExists((folder_ + "/").c_str()));
  EXPECT_FALSE(KV_FolderExists(file_.c_str()));
  EXPECT_FALSE(KV_FolderExists((dir_ / "missing").c_str()));
  EXPECT_FALSE(KV_FolderExists(""));
  EXPECT_FALSE(KV_FolderExists(nullptr));
}

TEST_F(KvExistence, UncFolderIsNeverLookedUp) {
  // "//tmp" names the root's tmp folder to the file system, but in UNC form it is foreign.
  ASSERT_TRUE(os::IsDirectory("//tmp"));
  // The assertion above matters: if the folder did not exist, false would be the answer anyway and
  // would prove nothing about the UNC rule.
  EXPECT_FALSE(KV_FolderExists("//tmp"));
}

}  // namespace
