// Sharing and byte-range locks of engine files between two real processes and between the
// handles of one process.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "dbengine/core/base/os_error_code.h"
#include "dbengine/core/files/os_file_primitives.h"
#include "helper_process.h"
#include "support/temp_dir.h"

namespace {

using testing_support::HelperProcess;
using testing_support::TempDir;

// The highest offset a signed 64-bit position can hold, used to check locks at the very end of the
// range.
constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();

// Builds the text of a request to the helper process, for example "lock 100 10". The answer is "1"
// when granted and "0" when refused.
std::string Range(const char* command, std::int64_t offset, std::int64_t length) {
  return std::string(command) + " " + std::to_string(offset) + " " + std::to_string(length);
}

// Gives each test a fresh file and a second process to compete with. The handle that creates the
// file closes at the end of SetUp, so the tests start with nobody holding it. The path is built
// from the folder, so the folder must be declared first; the helper, declared last, is destroyed
// before the folder.
class OSFileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbe::OSFileHandle created = dbe::CreateFileHandle(path_, false, false);
    ASSERT_TRUE(created.IsOpen());
  }

  dbe::OSFileHandle OpenShared() { return dbe::OpenFileHandle(path_, false, false, false, false); }

  TempDir dir_;
  std::string path_ = dir_ / "table.dat";
  HelperProcess helper_;
};

TEST_F(OSFileLockTest, ARangeLockedInOneProcessIsRefusedInTheOther) {
  ASSERT_EQ(helper_.Ask("open 0 0 " + path_), "ok");
  ASSERT_EQ(helper_.Ask(Range("lock", 100, 10)), "1");

  dbe::OSFileHandle mine = OpenShared();
  ASSERT_TRUE(mine.IsOpen());
  EXPECT_FALSE(dbe::LockFileRegion(mine, 100, 10));
  EXPECT_FALSE(dbe::LockFileRegion(mine, 109, 1));
  // Bytes 50-100 reach into the helper's range by a single byte, which is enough to refuse.
  EXPECT_FALSE(dbe::LockFileRegion(mine, 50, 51));
  EXPECT_TRUE(dbe::LockFileRegion(mine, 90, 10));   // ends just before
  EXPECT_TRUE(dbe::LockFileRegion(mine, 110, 10));  // starts just after

  // Byte 95 is inside 90-99, which this process has just locked, so the refusal works in the other
  // direction too.
  EXPECT_EQ(helper_.Ask(Range("lock", 95, 1)), "0");
  EXPECT_EQ(helper_.Ask(Range("lock", kTop - 1, 1)), "1");
  EXPECT_FALSE(dbe::LockFileRegion(mine, kTop - 1, 1));
  // Offset plus length would overflow here, yet the last byte is a valid range of its own. The
  // helper's lock one byte lower must not spill over onto it.
  EXPECT_TRUE(dbe::LockFileRegion(mine, kTop, 1));
}

TEST_F(OSFileLockTest, ARangeIsRefusedToEveryOtherHandleAndToItsOwnHolder) {
  dbe::OSFileHandle first = OpenShared();
  dbe::OSFileHandle second = OpenShared();
  ASSERT_TRUE(dbe::LockFileRegion(first, 100, 10));

  EXPECT_FALSE(dbe::LockFileRegion(second, 105, 1));
  // The holder is refused as well. Plain POSIX record locks would let a process lock its own bytes
  // again, so the system's answer alone is not enough for this rule.
  EXPECT_FALSE(dbe::LockFileRegion(first, 105, 1));
  EXPECT_FALSE(dbe::LockFileRegion(first, 100, 10));
  EXPECT_TRUE(dbe::LockFileRegion(first, 110, 10));
  EXPECT_TRUE(dbe::LockFileRegion(second, 90, 10));

  ASSERT_EQ(helper_.Ask("open 0 0 " + path_), "ok");
  // The first handle now holds 110-119 as well, so 119 is its last byte and 120 is the first free
  // one.
  EXPECT_EQ(helper_.Ask(Range("lock", 119, 1)), "0");
  EXPECT_EQ(helper_.Ask(Range("lock", 120, 1)), "1");
}

TEST_F(OSFileLockTest, OnlyTheExactRangeUnlocksByItsHolder) {
  dbe::OSFileHandle first = OpenShared();
  dbe::OSFileHandle second = OpenShared();
  ASSERT_TRUE(dbe::LockFileRegion(first, 100, 10));
  struct Case {
    const char* name;
    dbe::OSFileHandle* handle;
    std::int64_t offset;
    std::int64_t length;
  } refused[] = {{"shorter", &first, 100, 5},      {"later start", &first, 101, 9},
                 {"longer", &first, 100, 11},      {"another handle", &second, 100, 10},
                 {"never locked", &first, 300, 1}, {"empty", &first, 100, 0}};
  // Each refused unlock is followed by a lock attempt from the second handle, since an unlock that
  // returned false but still released the range would otherwise go unnoticed.
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(dbe::UnlockFileRegion(*row.handle, row.offset, row.length));
    EXPECT_FALSE(dbe::LockFileRegion(second, 100, 10)) << "the lock must still be held";
  }
  ASSERT_EQ(helper_.Ask("open 0 0 " + path_), "ok");
  // Another process can't release the range either, even with its exact offset and length.
  EXPECT_EQ(helper_.Ask(Range("unlock", 100, 10)), "0");
  EXPECT_EQ(helper_.Ask(Range("lock", 100, 10)), "0");

  EXPECT_TRUE(dbe::UnlockFileRegion(first, 100, 10));
  EXPECT_FALSE(dbe::UnlockFileRegion(first, 100, 10));
  EXPECT_EQ(helper_.Ask(Range("lock", 100, 10)), "1");
  // The helper has to let go again before the second handle can take the same range.
  EXPECT_EQ(helper_.Ask(Range("unlock", 100, 10)), "1");
  EXPECT_TRUE(dbe::LockFileRegion(second, 100, 10));
}

TEST_F(OSFileLockTest, UnlockingOneOfTwoAdjacentRangesKeepsTheOther) {
  dbe::OSFileHandle mine = OpenShared();
  ASSERT_TRUE(dbe::LockFileRegion(mine, 0, 10));
  ASSERT_TRUE(dbe::LockFileRegion(mine, 10, 10));
  // The system may join touching ranges of one holder, so releasing 0-9 must be shown to leave
  // 10-19 locked for other processes.
  ASSERT_TRUE(dbe::UnlockFileRegion(mine, 0, 10));
  ASSERT_EQ(helper_.Ask("open 0 0 " + path_), "ok");
  EXPECT_EQ(helper_.Ask(Range("lock", 0, 10)), "1");
  EXPECT_EQ(helper_.Ask(Range("lock", 10, 1)), "0");
}

TEST_F(OSFileLockTest, LocksVanishWhenTheHolderExitsOrCloses) {
  ASSERT_EQ(helper_.Ask("open 0 0 " + path_), "ok");
  ASSERT_EQ(helper_.Ask(Range("lock", 0, 50)), "1");
  dbe::OSFileHandle mine = OpenShared();
  ASSERT_FALSE(dbe::LockFileRegion(mine, 0, 50));
  // Ending the process is the only release here: the helper never sent an unlock.
  helper_.Quit();
  EXPECT_TRUE(dbe::LockFileRegion(mine, 0, 50));

  dbe::OSFileHandle other = OpenShared();
  EXPECT_FALSE(dbe::LockFileRegion(other, 10, 1));
  // Closing the holding handle drops its locks even though another handle of this process still
  // has the file open.
  ASSERT_TRUE(dbe::CloseFileHandle(mine));
  EXPECT_TRUE(dbe::LockFileRegion(other, 10, 1));
}

TEST_F(OSFileLockTest, AnExclusiveOpenShutsOutEveryOtherOpen) {
  ASSERT_EQ(helper_.Ask("open 1 0 " + path_), "ok");
  for (const bool exclusive : {false, true}) {
    for (const bool read_only : {false, true}) {
      SCOPED_TRACE(std::to_string(exclusive) + std::to_string(read_only));
      dbe::OSFileHandle mine = dbe::OpenFileHandle(path_, read_only, exclusive, false, false);
      EXPECT_FALSE(mine.IsOpen());
      // Read directly after the failed open, because the call without an argument goes by the
      // latest system error, which a later system call could replace.
      EXPECT_EQ(dbe::OSErrorToEngineCode(), 11013);
    }
  }
  // Creating over the file is shut out like opening it, with the same code.
  EXPECT_FALSE(dbe::CreateFileHandle(path_, false, false).IsOpen());
  EXPECT_EQ(dbe::OSErrorToEngineCode(), 11013);
  // The helper must let go first; only then can this process take the file exclusively and the
  // roles be swapped.
  ASSERT_EQ(helper_.Ask("close"), "ok");

  dbe::OSFileHandle exclusive = dbe::OpenFileHandle(path_, false, true, false, false);
  ASSERT_TRUE(exclusive.IsOpen());
  EXPECT_EQ(helper_.Ask("open 0 1 " + path_), "fail 11013");
  EXPECT_EQ(helper_.Ask("create " + path_), "fail 11013");
  EXPECT_FALSE(OpenShared().IsOpen());
  exclusive.Close();
  EXPECT_EQ(helper_.Ask("open 0 1 " + path_), "ok");
}

TEST_F(OSFileLockTest, SharedOpensCoexistButRefuseAnExclusiveOne) {
  dbe::OSFileHandle mine = OpenShared();
  ASSERT_EQ(helper_.Ask("open 0 0 " + path_), "ok");
  // This temporary handle closes at the end of the statement, so it does not stand in the way of
  // the exclusive open further down.
  EXPECT_TRUE(OpenShared().IsOpen());
  EXPECT_FALSE(dbe::OpenFileHandle(path_, false, true, false, false).IsOpen());
  EXPECT_EQ(helper_.Ask("close"), "ok");
  // Both shared holders, the helper and this handle, must be gone before an exclusive open
  // succeeds.
  mine.Close();
  EXPECT_TRUE(dbe::OpenFileHandle(path_, false, true, false, false).IsOpen());
}

TEST_F(OSFileLockTest, CreateKeepsTheContentsOfAFileInUse) {
  {
    // The inner block closes the writer, so the helper is the only holder when the create is
    // tried.
    dbe::OSFileHandle writer = OpenShared();
    ASSERT_EQ(dbe::WriteFileHandle(writer, "abc", 3), 3);
  }
  ASSERT_EQ(helper_.Ask("open 0 1 " + path_), "ok");
  EXPECT_FALSE(dbe::CreateFileHandle(path_, false, false).IsOpen());
  dbe::OSFileHandle reader = OpenShared();
  // A seek to the end gives the size: 3 means the refused create did not empty the file before it
  // noticed the other holder.
  EXPECT_EQ(dbe::SeekFileHandle(reader, 2, 0), 3);
}

}  // namespace
