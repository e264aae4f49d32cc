// One table shared with a second process: change detection through the data file's change
// counter (a read on the caches alone included), record and table locks refused with the engine's codes, and a record lock released
// inside a transaction that stays held until the transaction ends.
#include <gtest/gtest.h>

#include <string>

#include "dbengine/core/files/base_file.h"
#include "dbengine/core/format/index_file.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "helper_process.h"

namespace dbe {
namespace {

using testing_support::HelperProcess;

class DataTableSharingTest : public DiskDirectoryTest {
 protected:
  DataTableSharingTest() {
    directory_.ReleaseTable(directory_.CreateTable("Clips", TestTableDefinition(), false), false,
                            false, nullptr, nullptr);
    session_.SetLockRetryCount(0);
    EXPECT_EQ(helper_.Ask("dir " + dir_.str() + "/"), "ok 0");
    EXPECT_EQ(helper_.Ask("tretries 0"), "ok");
    EXPECT_EQ(helper_.Ask("topen Clips"), "ok");
  }

  TDataTable& OpenShared() {
    return directory_.OpenTable("Clips", {}, false, false, nullptr, nullptr, false, true);
  }

  HelperProcess helper_;
};

TEST_F(DataTableSharingTest, EachSideSeesTheOthersChangesThroughTheChangeCounter) {
  TDataTable& table = OpenShared();
  EXPECT_EQ(helper_.Ask("tchanged"), "0");
  table.BeginWrite();
  AddTestRecord(table, "written");
  table.EndWrite();
  EXPECT_EQ(helper_.Ask("tchanged"), "1");
  EXPECT_EQ(helper_.Ask("tchanged"), "0");

  EXPECT_FALSE(table.BeginRead());
  table.EndRead();
  ASSERT_EQ(helper_.Ask("taddrec"), "ok");
  EXPECT_TRUE(table.BeginRead());
  table.EndRead();
  EXPECT_EQ(table.DataFile().State().RecordCount(), 2);
  // A table lock and its release flush nothing: the counter stays.
  ASSERT_EQ(helper_.Ask("tlocktable"), "ok");
  ASSERT_EQ(helper_.Ask("tunlocktable"), "ok");
  EXPECT_FALSE(table.BeginRead());
  table.EndRead();
}

// A read on the caches alone holds no lock until it must read a file; a change the other
// process committed by then sends the read back, to be made again under the lock.
TEST_F(DataTableSharingTest, ACachedReadLocksOnlyForAFileReadAndNoticesACommitBeforeIt) {
  TDataTable& table = OpenShared();
  ASSERT_EQ(helper_.Ask("retries 0"), "ok");
  const auto writer_refused = [&] {
    const bool refused = helper_.Ask("twrite Clips 0").starts_with("fail");
    EXPECT_EQ(helper_.Ask("tunlock Clips"), "ok");
    return refused;
  };
  ASSERT_TRUE(table.BeginCachedRead());
  EXPECT_FALSE(writer_refused()) << "before a file read";
  table.BeforeFileRead();
  EXPECT_TRUE(writer_refused()) << "a file read takes the read lock";
  table.EndCachedRead();
  EXPECT_FALSE(writer_refused()) << "the read's end gives it back";

  ASSERT_EQ(helper_.Ask("taddrec"), "ok");
  EXPECT_FALSE(table.BeginCachedRead()) << "the counter moved before the read";
  EXPECT_TRUE(table.BeginRead());
  table.EndRead();

  ASSERT_TRUE(table.BeginCachedRead());
  ASSERT_EQ(helper_.Ask("taddrec"), "ok");
  EXPECT_THROW(table.BeforeFileRead(), TCachesOutdated);
  table.EndCachedRead();
  EXPECT_FALSE(writer_refused()) << "nothing held after an outdated read";
  EXPECT_TRUE(table.BeginRead()) << "the read made again finds the change";
  EXPECT_EQ(table.DataFile().State().RecordCount(), 2);
  table.EndRead();
}

// Another host's commit may sit unseen in this host's page cache until a lock is taken.
TEST_F(DataTableSharingTest, ATableOnANetworkFileSystemAlwaysReadsUnderTheLock) {
  TDataTable& table = OpenShared();
  ASSERT_FALSE(table.DataFile().File->OnNetworkFileSystem);
  ASSERT_TRUE(table.BeginCachedRead());
  table.EndCachedRead();
  table.DataFile().File->OnNetworkFileSystem = true;
  EXPECT_FALSE(table.BeginCachedRead());
  table.DataFile().File->OnNetworkFileSystem = false;
  table.IndexFile().File->OnNetworkFileSystem = true;
  EXPECT_FALSE(table.BeginCachedRead());
  table.IndexFile().File->OnNetworkFileSystem = false;
  EXPECT_TRUE(table.BeginCachedRead());
  table.EndCachedRead();
}

TEST_F(DataTableSharingTest, RecordAndTableLocksAreRefusedToTheOtherProcess) {
  TDataTable& table = OpenShared();
  table.LockRecord(3);
  EXPECT_EQ(helper_.Ask("tlockrec 3"), "fail 10258");
  EXPECT_EQ(helper_.Ask("tlocktable"), "fail 10241");
  ASSERT_EQ(helper_.Ask("tlockrec 4"), "ok");
  EXPECT_EQ(CodeOf([&] { table.LockRecord(4); }), LEDRA_RECLOCKFAILED);
  EXPECT_EQ(CodeOf([&] { table.LockTable(); }), LEDRA_LOCKED);
  ASSERT_EQ(helper_.Ask("tunlockrec 4"), "ok");
  table.UnlockRecord(3);
  ASSERT_EQ(helper_.Ask("tlocktable"), "ok");
  EXPECT_EQ(CodeOf([&] { table.LockRecord(5); }), LEDRA_RECLOCKFAILED);
  ASSERT_EQ(helper_.Ask("tunlocktable"), "ok");
  table.LockTable();
  EXPECT_EQ(helper_.Ask("tlockrec 5"), "fail 10258");
}

TEST_F(DataTableSharingTest, ALockReleasedInATransactionStaysHeldUntilItEnds) {
  TDataTable& table = OpenShared();
  directory_.StartTransaction(false, {"Clips"});
  table.LockRecord(3);
  table.UnlockRecord(3);
  EXPECT_EQ(helper_.Ask("tlockrec 3"), "fail 10258");
  directory_.CommitTransaction(true, true, false);
  EXPECT_EQ(helper_.Ask("tlockrec 3"), "ok");
  ASSERT_EQ(helper_.Ask("tunlockrec 3"), "ok");

  directory_.StartTransaction(false);
  table.LockTable();
  table.UnlockTable();
  EXPECT_TRUE(table.TableLockKept);
  EXPECT_EQ(helper_.Ask("tlocktable"), "fail 10241");
  directory_.RollbackTransaction(false);
  EXPECT_FALSE(table.TableLockKept);
  EXPECT_EQ(helper_.Ask("tlocktable"), "ok");
}

}  // namespace
}  // namespace dbe
