// Two cursors in two processes: record and table locks taken and refused with the engine's
// codes, a change by the other process noticed on refresh, and the exclusive cursor's locks.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbengine/core/cursor/data_cursor.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "helper_process.h"

namespace dbe {
namespace {

using testing_support::HelperProcess;

class DataCursorSharingTest : public DiskDirectoryTest {
 protected:
  DataCursorSharingTest() {
    // Creates the table on disk and lets go of it at once, so that this process and the helper
    // process can each open Clips for themselves.
    directory_.ReleaseTable(directory_.CreateTable("Clips", TestTableDefinition(), false), false,
                            false, nullptr, nullptr);
    // With no retries on either side, a refused lock fails at once instead of being tried again
    // while its holder, driven by the same test, cannot release it.
    session_.SetLockRetryCount(0);
    EXPECT_EQ(helper_.Ask("dir " + dir_.str() + "/"), "ok 0");
    EXPECT_EQ(helper_.Ask("tretries 0"), "ok");
    EXPECT_EQ(helper_.Ask("topen Clips"), "ok");
    cursor_.Open("Clips", false);
  }

  HelperProcess helper_;
  TDataCursor cursor_{directory_};
};

TEST_F(DataCursorSharingTest, LocksAreRefusedAcrossProcessesWithTheirCodes) {
  cursor_.LockRecord(3);
  EXPECT_EQ(helper_.Ask("tlockrec 3"), "fail 10258");
  EXPECT_EQ(helper_.Ask("tlocktable"), "fail 10241");
  ASSERT_EQ(helper_.Ask("tlockrec 4"), "ok");
  // The same two refusals seen from this side: the helper's lock on record 4 stops both that
  // record's lock and the table lock.
  EXPECT_EQ(CodeOf([&] { cursor_.LockRecord(4); }), LEDRA_RECLOCKFAILED);
  EXPECT_EQ(CodeOf([&] { cursor_.LockTable(); }), LEDRA_LOCKED);
  ASSERT_EQ(helper_.Ask("tunlockrec 4"), "ok");
  cursor_.UnlockRecord(3);
  EXPECT_EQ(CodeOf([&] { cursor_.UnlockRecord(3); }), LEDRA_UNLOCKFAILED);
  // Granted only now that records 3 and 4 are both unlocked. While held, it refuses even record 5,
  // which nobody has locked.
  cursor_.LockTable();
  EXPECT_EQ(helper_.Ask("tlockrec 5"), "fail 10258");
  cursor_.UnlockTable();
  EXPECT_EQ(helper_.Ask("tlockrec 5"), "ok");
}

TEST_F(DataCursorSharingTest, ARefreshNoticesTheOtherProcessesRecord) {
  EXPECT_EQ(cursor_.GetTableRecordCount(), 0);
  EXPECT_FALSE(cursor_.HasTableChanged());
  ASSERT_EQ(helper_.Ask("taddrec"), "ok");
  cursor_.Refresh();
  EXPECT_EQ(cursor_.GetTableRecordCount(), 1);
  EXPECT_FALSE(cursor_.HasTableChanged());
  EXPECT_GT(cursor_.GetTableSize(), 0);
  EXPECT_EQ(cursor_.GetRecordSlotCount(), 1);
}

TEST_F(DataCursorSharingTest, AnExclusiveCursorLocksWithoutTheLockFile) {
  TDataCursor solo(directory_);
  solo.SetTableName("Solo");
  solo.Exclusive = true;
  solo.CreateTable(TestTableDefinition(), false, true);
  solo.LockRecord(1);
  // The cursor's own record lock does not stand in the way of its table lock, unlike a record lock
  // of another process.
  solo.LockTable();
  EXPECT_TRUE(solo.LockSemaphore(2));
  // The other process's table lock on its own table does not meet these.
  EXPECT_EQ(helper_.Ask("tlocktable"), "ok");
  // Flushes first, because the sizes compared below are read from the files on disk.
  solo.FlushBuffers(true, false, true, true, false);
  EXPECT_EQ(solo.GetTableSize(),
            static_cast<std::int64_t>(std::filesystem::file_size(dir_ / "Solo.dat")) +
                static_cast<std::int64_t>(std::filesystem::file_size(dir_ / "Solo.idx")));
  solo.Close();
  EXPECT_EQ(solo.GetTableSize(), 0);
}

}  // namespace
}  // namespace dbe
