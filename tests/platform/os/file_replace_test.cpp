/*
 * Checks that writing or copying a file puts either the whole new content under the target's name
 * or leaves what was there before. Replacing contents keeps the permissions of an existing file
 * and writes through links, while the replacing copy takes over the permissions of its source. The
 * plain copy can also be told to refuse an existing target. Tests run in temporary folders of
 * their own, and many finish by counting the entries, so that a forgotten temporary file makes
 * them fail.
 */
#include "platform/os/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/files.h"
#include "support/file_bytes.h"
#include "support/scoped_file_size_limit.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

mode_t Mode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  // The mask drops the file type and keeps the permission bits with the set-id and sticky bits.
  return info.st_mode & 07777;
}

// Only the named entries are in the folder: no temporary file was left behind.
void ExpectOnly(const TempDir& dir, std::size_t entries) {
  EXPECT_EQ(os::ListDirectory(dir.str())->size(), entries);
}

TEST(ReplaceFileContents, CreatesAMissingFile) {
  TempDir dir;
  ASSERT_TRUE(os::ReplaceFileContents(dir / "new.txt", "abc"));
  EXPECT_EQ(ReadFileBytes(dir / "new.txt"), "abc");
  ExpectOnly(dir, 1);
}

TEST(ReplaceFileContents, ReplacesTheWholeFileAndKeepsItsPermissions) {
  TempDir dir;
  const std::string path = dir / "old.txt";
  WriteFileBytes(path, "a much longer old content");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);

  // The new text is shorter than the old one, so any old bytes left behind it would show.
  ASSERT_TRUE(os::ReplaceFileContents(path, "new"));

  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(Mode(path), 0640u);
  ExpectOnly(dir, 1);
}

TEST(ReplaceFileContents, WritesThroughASymbolicLink) {
  TempDir dir;
  WriteFileBytes(dir / "real.txt", "old");
  std::filesystem::create_symlink(dir / "real.txt", dir / "link.txt");

  ASSERT_TRUE(os::ReplaceFileContents(dir / "link.txt", "new"));

  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadFileBytes(dir / "real.txt"), "new");
}

TEST(ReplaceFileContents, ADanglingOrChainedLinkStaysALink) {
  TempDir dir;
  TempDir elsewhere;
  std::filesystem::create_symlink(elsewhere / "made.txt", dir / "dangling.txt");
  // A relative link target is resolved from the link's own folder. The chain runs from chained.txt
  // over dangling.txt to made.txt in the other folder, which does not exist until the write
  // creates it.
  std::filesystem::create_symlink("dangling.txt", dir / "chained.txt");
  ASSERT_TRUE(os::ReplaceFileContents(dir / "chained.txt", "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "chained.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.txt"));
  EXPECT_EQ(ReadFileBytes(elsewhere / "made.txt"), "new");
}

TEST(ReplaceFileContents, FailsInAMissingFolder) {
  TempDir dir;
  EXPECT_FALSE(os::ReplaceFileContents(dir / "none/file.txt", "x"));
  ExpectOnly(dir, 0);
}

TEST(ReplaceFileContents, AFolderInTheWayStaysAndNothingIsLeft) {
  TempDir dir;
  ASSERT_TRUE(os::CreateDirectory(dir / "sub"));
  WriteFileBytes(dir / "sub/inner.txt", "keep");
  // A file cannot take the place of a folder. The count below is one, the folder itself, so the
  // failed attempt must have cleaned up after itself.
  EXPECT_FALSE(os::ReplaceFileContents(dir / "sub", "x"));
  EXPECT_EQ(ReadFileBytes(dir / "sub/inner.txt"), "keep");
  ExpectOnly(dir, 1);
}

TEST(CopyFileReplacing, CopiesBytesAndTheSourcePermissions) {
  TempDir dir;
  const std::string source = dir / "source.bin";
  // The length is given because the first byte is zero; without it the string would end up empty.
  const std::string bytes("\0\x01\xff tail", 8);
  WriteFileBytes(source, bytes);
  ASSERT_EQ(chmod(source.c_str(), 0600), 0);
  WriteFileBytes(dir / "target.bin", "older and longer contents");

  ASSERT_TRUE(os::CopyFileReplacing(source, dir / "target.bin"));

  EXPECT_EQ(ReadFileBytes(dir / "target.bin"), bytes);
  EXPECT_EQ(Mode(dir / "target.bin"), 0600u);
  ExpectOnly(dir, 2);
}

TEST(CopyFileReplacing, AMissingSourceLeavesTheTarget) {
  TempDir dir;
  WriteFileBytes(dir / "target.bin", "kept");
  EXPECT_FALSE(os::CopyFileReplacing(dir / "missing", dir / "target.bin"));
  EXPECT_EQ(ReadFileBytes(dir / "target.bin"), "kept");
  ExpectOnly(dir, 1);
}

// A copy cut short (here by a file-size limit, as by a full disk) never leaves a part of the
// file under the target's name: a new target stays missing, an old one stays whole.
TEST(CopyFile, ACopyCutShortLeavesNoPartOfTheFile) {
  struct Case {
    const char* name;
    bool fail_if_exists;
    const char* old_target;  // nullptr: no target before
  };
  const Case cases[] = {
      {"new file", true, nullptr},
      {"over a missing file", false, nullptr},
      {"over an old file", false, "old contents"},
  };
  // At 65536 bytes the source is far above the limit of 1000 set below, so the copy is sure to
  // break off partway.
  const std::string bytes(64 * 1024, 'q');
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    WriteFileBytes(dir / "source.bin", bytes);
    if (row.old_target != nullptr) WriteFileBytes(dir / "target.bin", row.old_target);
    {
      // The limit ends with this block, since the second copy further down has to write the full
      // size.
      testing_support::ScopedFileSizeLimit limit(1000);
      EXPECT_FALSE(os::CopyFile(dir / "source.bin", dir / "target.bin", row.fail_if_exists));
    }
    if (row.old_target != nullptr) {
      EXPECT_EQ(ReadFileBytes(dir / "target.bin"), row.old_target);
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir / "target.bin"));
    }
    // Without an old target only the source may remain; a partial file under any other name would
    // raise the count.
    ExpectOnly(dir, row.old_target != nullptr ? 2 : 1);

    // Without the limit the same copy succeeds.
    ASSERT_TRUE(os::CopyFile(dir / "source.bin", dir / "target.bin", false));
    EXPECT_EQ(ReadFileBytes(dir / "target.bin"), bytes);
    ExpectOnly(dir, 2);
  }
}

TEST(CopyFile, FailIfExistsLeavesAnExistingTarget) {
  TempDir dir;
  WriteFileBytes(dir / "source.bin", "new");
  WriteFileBytes(dir / "target.bin", "old");
  EXPECT_FALSE(os::CopyFile(dir / "source.bin", dir / "target.bin", true));
  EXPECT_EQ(ReadFileBytes(dir / "target.bin"), "old");
  ExpectOnly(dir, 2);
  ASSERT_TRUE(os::DeleteFile(dir / "target.bin"));
  // The same call that was refused above succeeds once the target is gone.
  EXPECT_TRUE(os::CopyFile(dir / "source.bin", dir / "target.bin", true));
  EXPECT_EQ(ReadFileBytes(dir / "target.bin"), "new");
}

}  // namespace
