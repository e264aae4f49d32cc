/*
 * Exercises advisory locks on a file: locks on byte ranges, whole-file share locks, and the
 * identity that tells whether two descriptors mean the same file. The fixture creates one file and
 * keeps it open as the first holder, and tests open it again to get rivals in the same process.
 * Refusals are told apart by the last error, EWOULDBLOCK for a conflict and EINVAL for a range
 * that makes no sense, so the error is read straight after the refused call.
 */
#include "platform/os/range_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/os/descriptor_io.h"
#include "platform/os/last_error.h"
#include "support/temp_dir.h"

namespace {

using os::RangeLockKind;
using testing_support::TempDir;

// The largest offset a signed 64-bit file position can hold, 2^63 - 1.
constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();

class RangeLockTest : public ::testing::Test {
 protected:
  // Makes a separate open of the file, since a lock belongs to the open it was taken through and
  // not to the process; this is what lets one process play two rivals.
  os::FileDescriptor OpenAgain() { return os::OpenExistingFile(path_, os::FileAccess::kReadWrite); }

  TempDir dir_;
  std::string path_ = dir_ / "locked.dat";
  // Creates the file, so it must come after path_, and OpenAgain, which opens an existing file,
  // relies on it.
  os::FileDescriptor first_ = os::OpenOrCreateFile(path_);
};

TEST_F(RangeLockTest, AnotherOpenIsRefusedUntilTheHolderUnlocksOrCloses) {
  os::FileDescriptor second = OpenAgain();
  ASSERT_TRUE(second.IsOpen());
  ASSERT_TRUE(os::TryLockRange(first_.Get(), 100, 10, RangeLockKind::kExclusive));

  // The held range is bytes 100 to 109, so this asks for its last byte.
  EXPECT_FALSE(os::TryLockRange(second.Get(), 109, 1, RangeLockKind::kExclusive));
  EXPECT_EQ(os::LastErrorCode(), EWOULDBLOCK);
  // Bytes 95 to 100 touch the held range in byte 100 alone, and an exclusive lock refuses shared
  // ones too.
  EXPECT_FALSE(os::TryLockRange(second.Get(), 95, 6, RangeLockKind::kShared));
  // Bytes 110 to 114 and then 90 to 99 border on the held range without touching it, which would
  // catch an end computed one too far.
  EXPECT_TRUE(os::TryLockRange(second.Get(), 110, 5, RangeLockKind::kExclusive));
  EXPECT_TRUE(os::TryLockRange(second.Get(), 90, 10, RangeLockKind::kExclusive));

  ASSERT_TRUE(os::UnlockRange(first_.Get(), 100, 10));
  EXPECT_TRUE(os::TryLockRange(second.Get(), 100, 10, RangeLockKind::kExclusive));
  second.Close();
  // Bytes 90 to 114 span the three ranges the second open held, so this succeeds only if closing
  // released them all.
  EXPECT_TRUE(os::TryLockRange(first_.Get(), 90, 25, RangeLockKind::kExclusive));
}

TEST_F(RangeLockTest, LocksOfOneOpenNeverRefuseEachOther) {
  ASSERT_TRUE(os::TryLockRange(first_.Get(), 0, 10, RangeLockKind::kExclusive));
  // Bytes 5 to 9 are in both ranges, yet the same open may lock them again.
  EXPECT_TRUE(os::TryLockRange(first_.Get(), 5, 10, RangeLockKind::kExclusive));
}

TEST_F(RangeLockTest, RangesReachTheLargestOffset) {
  os::FileDescriptor second = OpenAgain();
  ASSERT_TRUE(os::TryLockRange(first_.Get(), kTop - 1, 1, RangeLockKind::kExclusive));
  // Offset plus length is 2^63 here, one more than the type holds, but the last byte locked is
  // kTop itself, so the range is valid and must not be refused as an overflow.
  EXPECT_TRUE(os::TryLockRange(second.Get(), kTop, 1, RangeLockKind::kExclusive));
  EXPECT_FALSE(os::TryLockRange(second.Get(), kTop - 1, 1, RangeLockKind::kExclusive));
}

TEST_F(RangeLockTest, InvalidRangesAreRefused) {
  // A length of zero is refused, unlike in fcntl, where it means up to the end of the file. The
  // last row would end at kTop + 1.
  struct Case {
    const char* name;
    std::int64_t offset;
    std::int64_t length;
  } cases[] = {{"negative offset", -1, 1},
               {"empty", 0, 0},
               {"negative length", 5, -1},
               {"past the top", kTop, 2}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(os::TryLockRange(first_.Get(), row.offset, row.length, RangeLockKind::kExclusive));
    EXPECT_EQ(os::LastErrorCode(), EINVAL);
    EXPECT_FALSE(os::UnlockRange(first_.Get(), row.offset, row.length));
  }
}

TEST_F(RangeLockTest, ShareLocksFollowTheSharingMode) {
  os::FileDescriptor second = OpenAgain();
  os::FileDescriptor third = OpenAgain();
  ASSERT_TRUE(os::TryShareLock(first_.Get(), RangeLockKind::kShared));
  EXPECT_TRUE(os::TryShareLock(second.Get(), RangeLockKind::kShared));
  EXPECT_FALSE(os::TryShareLock(third.Get(), RangeLockKind::kExclusive));
  EXPECT_EQ(os::LastErrorCode(), EWOULDBLOCK);

  first_.Close();
  second.Close();
  // An exclusive share lock needs both shared holders gone; closing their descriptors is enough.
  ASSERT_TRUE(os::TryShareLock(third.Get(), RangeLockKind::kExclusive));
  os::FileDescriptor fourth = OpenAgain();
  EXPECT_FALSE(os::TryShareLock(fourth.Get(), RangeLockKind::kShared));
}

TEST_F(RangeLockTest, ShareLocksAndRangeLocksDoNotMeet) {
  os::FileDescriptor second = OpenAgain();
  ASSERT_TRUE(os::TryShareLock(first_.Get(), RangeLockKind::kExclusive));
  // Covers bytes 0 to kTop - 1 while the other open holds the whole file exclusively in the share
  // sense, so the two kinds of lock must be kept apart.
  EXPECT_TRUE(os::TryLockRange(second.Get(), 0, kTop, RangeLockKind::kExclusive));
}

TEST(FileIdentityTest, TwoNamesOfOneFileShareTheIdentity) {
  TempDir dir;
  os::FileDescriptor a = os::OpenOrCreateFile(dir / "a");
  os::FileDescriptor b = os::OpenOrCreateFile(dir / "b");
  // A hard link gives the file a second name, so the identity cannot come from the path.
  ASSERT_EQ(::link((dir / "a").c_str(), (dir / "c").c_str()), 0);
  os::FileDescriptor c = os::OpenExistingFile(dir / "c", os::FileAccess::kRead);
  EXPECT_EQ(os::IdentifyFile(a.Get()), os::IdentifyFile(c.Get()));
  EXPECT_NE(os::IdentifyFile(a.Get()), os::IdentifyFile(b.Get()));
}

}  // namespace
