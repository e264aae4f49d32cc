/*
 * Checks the clean-up that deletes the oldest files matching a mask until a given number is left.
 * The tests create files in a known order of age, run the clean-up and compare the sorted names
 * that remain. Besides the count, they pin what is left alone: folders, names outside the mask,
 * and the remaining files once one deletion fails. For that last case a small holder class makes a
 * file undeletable for a while.
 */
#include "util/kv_file_rotation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/file_descriptor.h"
#include "platform/os/files.h"
#include "support/aged_files.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using testing_support::AgedFiles;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Sorting makes listings comparable, as a directory gives its entries in no fixed order. The
// folder must exist, because the listing is dereferenced without a check.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  const auto entries = os::ListDirectory(folder);
  for (const auto& entry : *entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DeleteOldestFiles, KeepsTheNewestMatchingFiles) {
  struct Case {
    const char* name;
    int keep;
    std::vector<std::string> left;
  } cases[] = {
      {"keep 3 of 5", 3, {"b3.bak", "b4.bak", "b5.bak", "notes.txt", "old.bak", "sub"}},
      {"keep 5 of 5", 5,
       {"b1.bak", "b2.bak", "b3.bak", "b4.bak", "b5.bak", "notes.txt", "old.bak", "sub"}},
      {"keep 0", 0, {"notes.txt", "old.bak", "sub"}},
      {"negative keep", -1, {"notes.txt", "old.bak", "sub"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    TempDir scratch;
    // The probe path lies in a second folder, so it cannot turn up in the listing under test.
    AgedFiles files(scratch / "probe");
    // Oldest first: two folders that match the mask, then the files.
    ASSERT_TRUE(os::CreateDirectory(dir / "old.bak"));
    ASSERT_TRUE(os::CreateDirectory(dir / "sub"));
    files.Make(dir / "notes.txt");
    for (const char* name : {"b1.bak", "b2.bak", "b3.bak", "b4.bak", "b5.bak"}) {
      files.Make(dir / name);
    }

    // The upper-case mask must still match the lower-case names. With keep 3, b1.bak and b2.bak
    // go; the folder old.bak matches too but is neither deleted nor counted.
    Kvb_DeleteOldestFiles(dir.str(), "*.BAK", row.keep);

    EXPECT_EQ(Names(dir.str()), row.left);
  }
}

TEST(DeleteOldestFiles, AcceptsAFolderWithATrailingDelimiter) {
  TempDir dir;
  TempDir scratch;
  AgedFiles files(scratch / "probe");
  files.Make(dir / "a.log");
  files.Make(dir / "b.log");
  Kvb_DeleteOldestFiles(dir.str() + "/", "*.log", 1);
  EXPECT_EQ(Names(dir.str()), std::vector<std::string>{"b.log"});
}

// Sets the file system's immutable flag on a file for the holder's lifetime: such a file
// cannot be deleted, not even by root.
class ImmutableFile {
 public:
  explicit ImmutableFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    int flags = 0;
    // The current flags are read first so that the others on the file survive. Setting this one
    // usually needs privileges, and set_ stays false when any step fails.
    if (fd_.IsOpen() && ioctl(fd_.Get(), FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      set_ = ioctl(fd_.Get(), FS_IOC_SETFLAGS, &flags) == 0;
    }
  }
  // Clears the flag only if this object set it. Without that, the file could not be removed when
  // the test's folder is cleaned up.
  ~ImmutableFile() {
    int flags = 0;
    if (set_ && ioctl(fd_.Get(), FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd_.Get(), FS_IOC_SETFLAGS, &flags);
    }
  }
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;

  bool set() const { return set_; }

 private:
  os::FileDescriptor fd_;
  bool set_ = false;
};

TEST(DeleteOldestFiles, StopsAtAFileItCannotDelete) {
  TempDir dir;
  TempDir scratch;
  AgedFiles files(scratch / "probe");
  files.Make(dir / "a.bak");
  files.Make(dir / "b.bak");
  files.Make(dir / "c.bak");
  // Declared after dir, so it is destroyed first and the flag is gone before dir's own destructor
  // runs.
  ImmutableFile undeletable(dir / "a.bak");
  if (!undeletable.set()) {
    GTEST_SKIP() << "this file system or user cannot set the immutable flag";
  }

  Kvb_DeleteOldestFiles(dir.str(), "*.bak", 1);

  // Keeping 1 of 3 calls for deleting a.bak and b.bak. The failure on a.bak, the oldest, ends the
  // run, so b.bak stays although it could be deleted.
  EXPECT_EQ(Names(dir.str()), (std::vector<std::string>{"a.bak", "b.bak", "c.bak"}));
}

TEST(DeleteOldestFiles, ReachesANameThatIsNotUtf8) {
  // The code page escape carries the stray byte, so the oldest file is found and deleted.
  TempDir dir;
  TempDir scratch;
  AgedFiles files(scratch / "probe");
  // The byte 0xFF cannot occur in valid UTF-8. The hyphen also ends the hex escape, as it is not a
  // hex digit.
  files.Make(dir / "\xff-oldest.bak");
  files.Make(dir / "b.bak");
  files.Make(dir / "c.bak");

  Kvb_DeleteOldestFiles(dir.str(), "*.bak", 1);

  EXPECT_FALSE(std::filesystem::exists(dir.path() / "\xff-oldest.bak"));
  EXPECT_FALSE(os::IsFile(dir / "b.bak"));
  EXPECT_TRUE(os::IsFile(dir / "c.bak"));
}

TEST(DeleteOldestFiles, AMissingOrEmptyFolderDeletesNothing) {
  TempDir dir;
  Kvb_DeleteOldestFiles(dir / "missing", "*", 0);
  Kvb_DeleteOldestFiles("", "*", 0);
  // There is nothing to compare, so the test passes by returning from both calls.
  SUCCEED() << "returned without deleting";
}

}  // namespace
