/*
 * Checks which paths count as files and which of them OpenCFile opens, with a named pipe, a link
 * to an endless device, a folder and regular files. The fixture makes the special entries anew in
 * a temporary folder for each test. The CFile owns its stream and tests as false when the open was
 * refused.
 */
#include "platform/os/c_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/os/files.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

class SpecialFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opening a pipe that has no other end normally blocks, so a missing check would hang the
    // test.
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir_.path() / "zero-link");
    fs::create_directory(dir_.path() / "folder");
  }

  TempDir dir_;
};

TEST_F(SpecialFilesTest, OnlyRegularFilesAreFilesOrOpen) {
  for (const char* name : {"fifo", "zero-link", "folder"}) {
    SCOPED_TRACE(name);
    const std::string path = dir_ / name;
    EXPECT_FALSE(os::IsFile(path));
    // None of these may block or read for ever; each is refused at once.
    for (const char* mode : {"rb", "r+b", "a+b", "w+b", "wb"}) {
      SCOPED_TRACE(mode);
      EXPECT_FALSE(os::OpenCFile(path, mode));
    }
  }
  // The writing modes must not have replaced the pipe with a regular file.
  EXPECT_TRUE(fs::is_fifo(dir_.path() / "fifo"));
}

TEST_F(SpecialFilesTest, RegularFilesOpenInEveryMode) {
  const std::string path = dir_ / "plain.txt";
  testing_support::WriteFileBytes(path, "abc");
  fs::create_symlink("plain.txt", dir_.path() / "plain-link");
  EXPECT_TRUE(os::IsFile(path));
  EXPECT_TRUE(os::IsFile(dir_ / "plain-link"));

  os::CFile appended = os::OpenCFile(dir_ / "plain-link", "a+b");
  ASSERT_TRUE(appended);
  std::fputs("def", appended.get());
  // Closing flushes the buffered text, which has to happen before the file is read back.
  appended.reset();
  EXPECT_EQ(testing_support::ReadFileBytes(path), "abcdef");

  // The temporary closes at the end of this statement, so the truncation shows in the next one.
  ASSERT_TRUE(os::OpenCFile(path, "wb"));
  EXPECT_EQ(testing_support::ReadFileBytes(path), "");
  // With x the open must create the file, so an existing one is refused.
  EXPECT_FALSE(os::OpenCFile(path, "wxb"));
  EXPECT_TRUE(os::OpenCFile(dir_ / "new.txt", "wxb"));
  EXPECT_FALSE(os::OpenCFile(dir_ / "missing.txt", "rb"));
  EXPECT_FALSE(os::OpenCFile(path, "q"));
}

}  // namespace
