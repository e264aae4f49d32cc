/*
 * Tests reading one value from a key=value file, along with creating folder paths and probing
 * whether a folder can be written to. The reader is driven by a table that rewrites one file per
 * row and compares both the result and the output string. The folder tests look at the file system
 * afterwards, since the helpers can succeed with only part of a path made and the probe must clean
 * up after itself.
 */
#include "util/kv_key_value_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/os/files.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "util/kv_folder_ops.h"

namespace {

using testing_support::TempDir;

TEST(ReadKeyValueFromFileTest, Lines) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string key;
    bool found;
    std::string value;
  };
  // Very short lines are ignored: "k=" has two characters and yields nothing. An overlong line is
  // read in pieces of 2022 bytes, so after 2022 x's the rest, "k=tail", counts as a line of its
  // own. The zero byte row passes its length of 6, or the string would end at that byte.
  const Row rows[] = {
      {"two-character line skipped", "k=\n", "k", false, ""},
      {"four-character line read", "k=ab\n", "k", true, "ab"},
      {"comment", "//k=ab\n", "//k", false, ""},
      {"key without equals sign", "LONEKEY\r\n", "LONEKEY", true, ""},
      {"trimmed", " k \t=  v w \r\n", "k", true, "v w"},
      {"quoted equals sign", "\"a=b\"=c\n", "\"a=b\"", true, "c"},
      {"value ending in percent", "k=%APPDATA%", "k", true, "%APPDATA%"},
      {"high letter kept at the end", "k=caf\xE9", "k", true, "caf\xE9"},
      {"controls cut", "k=v\x01\x1F\n", "k", true, "v"},
      {"first match wins", "k=1\nk=2\n", "k", true, "1"},
      {"line cut at 2022 bytes", std::string(2022, 'x') + "k=tail\n", "k", true, "tail"},
      {"zero byte ends the line", std::string("k=v\0w\n", 6), "k", true, "v"},
  };
  TempDir dir;
  const std::string path = dir / "c.ini";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << row.bytes;
    // The old content shows that the output is overwritten in every row, and emptied when the key
    // is not found.
    std::string value = "stale";
    EXPECT_EQ(KV_ReadKeyValueFromFile(path, row.key, value), row.found);
    EXPECT_EQ(value, row.value);
  }
  std::string value = "stale";
  EXPECT_FALSE(KV_ReadKeyValueFromFile(dir / "missing.ini", "k", value));
  EXPECT_EQ(value, "");
}

TEST(CreateFolderPathTest, StopsAtAnEmptyLevel) {
  TempDir dir;
  // The double slash ends the work after a/b, and the call still reports success although c and d
  // are not made.
  EXPECT_TRUE(KV_CreateFolderPath(dir / "a/b//c/d"));
  EXPECT_TRUE(os::IsDirectory(dir / "a/b"));
  EXPECT_FALSE(os::IsDirectory(dir / "a/b/c"));
}

TEST(CreateFolderPathTest, FailsUnderAFileAndForForeignForms) {
  TempDir dir;
  std::ofstream(dir / "file");
  EXPECT_FALSE(KV_CreateFolderPath(dir / "file/sub"));
  EXPECT_FALSE(KV_CreateFolderPath("//server/share"));
  EXPECT_FALSE(KV_CreateFolderPath("C:/x"));
}

TEST(IsFolderWritableTest, ProbeLeavesNothingBehind) {
  TempDir dir;
  EXPECT_TRUE(KV_IsFolderWritable(dir.str()));
  EXPECT_FALSE(os::IsFile(dir / "testing_configdir_writability.dat"));
  EXPECT_FALSE(KV_IsFolderWritable(dir / "missing"));
}

TEST(IsFolderWritableTest, ProbeNeverWritesThroughALinkUnderItsName) {
  TempDir dir;
  const std::string victim = dir / "victim.txt";
  testing_support::WriteFileBytes(victim, "kept");
  std::filesystem::create_symlink(victim, dir.path() / "testing_configdir_writability.dat");
  // The link occupies the probe's own name. The folder must still count as writable, the link's
  // target must keep its content, and the link itself must be gone afterwards.
  EXPECT_TRUE(KV_IsFolderWritable(dir.str()));
  EXPECT_EQ(testing_support::ReadFileBytes(victim), "kept");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "testing_configdir_writability.dat"));
}

}  // namespace
