/*
 * Exercises a TDataTable directly on its disk files: creating, opening, locking, emptying,
 * renaming, encrypting and checking it. Many tests first leave a closed "Clips" table on disk and
 * then open it through a new TDataTable, so what they see comes from the files. The lock tests
 * drive the transaction by hand: the directory's InTransaction flag is set before the table's
 * StartTransaction and cleared after its CommitTransaction. Tests with two sessions reach the same
 * folder through a second directory, with lock retries at zero on both sides, so a refusal is
 * reported without waiting for another try.
 */
#include "dbengine/core/engine/data_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/core/format/data_file.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "platform/os/files.h"

namespace dbe {
namespace {

class DataTableTest : public DiskDirectoryTest {
 protected:
  // The same folder through a second session of this process; neither session retries a lock.
  std::unique_ptr<TDataDirectory> OtherSessionDirectory() {
    // Nothing here deletes the session that CreateSession hands back; the returned directory is
    // built on it, so the session has to live at least as long.
    TDataSession& other_session = *engine_.CreateSession();
    other_session.SetLockRetryCount(0);
    session_.SetLockRetryCount(0);
    return std::make_unique<TDataDirectory>(other_session, dir_.str() + "/", "db");
  }
  // A new table "Clips", closed again.
  void CreateClosed(bool with_blobs = false) {
    TDataTable table(directory_, "Clips");
    table.CreateTable(TestTableDefinition(with_blobs), false);
    // CreateTable leaves the table open, so this Close is needed before a test can start from
    // plain files with an object of its own.
    table.Close(false, false);
  }
};

TEST_F(DataTableTest, CreateMakesTheFilesAndOpensCount) {
  {
    TDataTable table(directory_, "Clips");
    table.CreateTable(TestTableDefinition(), false);
    EXPECT_TRUE(table.IsOpen);
    // Creating counts as the first open, which is why a single Close shuts the table.
    EXPECT_EQ(table.OpenCount, 1);
    table.Close(false, false);
    EXPECT_FALSE(table.IsOpen);
  }
  EXPECT_TRUE(Exists("Clips.dat"));
  EXPECT_TRUE(Exists("Clips.idx"));
  EXPECT_FALSE(Exists("Clips.blb"));

  TDataTable table(directory_, "Clips");
  table.Open(false, true);
  // Opens of one object are counted: two opens give 2, the first Close leaves the table usable,
  // and only the second shuts it and drops the lock state.
  table.Open(false, true);
  EXPECT_EQ(table.OpenCount, 2);
  EXPECT_FALSE(table.IndexRebuilt);
  EXPECT_NE(table.TableLocks, nullptr);
  table.Close(false, false);
  EXPECT_TRUE(table.IsOpen);
  table.Close(false, false);
  EXPECT_FALSE(table.IsOpen);
  EXPECT_EQ(table.TableLocks, nullptr);
}

TEST_F(DataTableTest, BlobFieldsMakeTheBlobFile) {
  CreateClosed(true);
  EXPECT_TRUE(Exists("Clips.blb"));
  TDataTable table(directory_, "Clips");
  table.Open(false, true);
  EXPECT_TRUE(table.HasBlobFields());
}

TEST_F(DataTableTest, AMissingIndexFileIsMadeAnewAtOpen) {
  CreateClosed();
  // Only the index file goes; the data file stays, so the open can succeed and report the new
  // index through IndexRebuilt. The flag describes the current open and is cleared by Close.
  std::filesystem::remove(PathOf("Clips.idx"));
  TDataTable table(directory_, "Clips");
  table.Open(false, true);
  EXPECT_TRUE(table.IndexRebuilt);
  EXPECT_TRUE(Exists("Clips.idx"));
  table.Close(false, false);
  EXPECT_FALSE(table.IndexRebuilt);
}

TEST_F(DataTableTest, AFailedOpenRemovesTheIndexFileItMade) {
  CreateClosed(true);
  std::filesystem::remove(PathOf("Clips.idx"));
  // A missing index alone would be made anew, as in the test before. The missing blob file is what
  // fails the open, after which the new index file must be gone again and the open count back at
  // 0.
  std::filesystem::remove(PathOf("Clips.blb"));
  TDataTable table(directory_, "Clips");
  EXPECT_EQ(CodeOf([&] { table.Open(false, true); }), LEDRA_OSENOENT);
  EXPECT_FALSE(table.IsOpen);
  EXPECT_EQ(table.OpenCount, 0);
  EXPECT_FALSE(Exists("Clips.idx"));
}

TEST_F(DataTableTest, AReadOnlyFileMakesTheTableReadOnly) {
  CreateClosed();
  // The attribute is set while the table is closed, because the open is what turns it into
  // ReadOnly. Such a table gets no lock state at all, unlike the writable open, where TableLocks
  // is set.
  ASSERT_TRUE(os::SetReadOnly(PathOf("Clips.dat"), true));
  TDataTable table(directory_, "Clips");
  table.Open(false, true);
  EXPECT_TRUE(table.ReadOnly);
  EXPECT_TRUE(table.ReadOnlyByAttribute);
  EXPECT_EQ(table.TableLocks, nullptr);
}

TEST_F(DataTableTest, RecordAndTableLockRules) {
  CreateClosed();
  TDataTable table(directory_, "Clips");
  table.Open(false, true);
  // Record number 0 is refused like a lock held elsewhere, while releasing a lock that was never
  // taken has its own code.
  EXPECT_EQ(CodeOf([&] { table.LockRecord(0); }), LEDRA_RECLOCKFAILED);
  EXPECT_EQ(CodeOf([&] { table.UnlockRecord(5); }), LEDRA_UNLOCKFAILED);
  table.LockRecord(5);
  EXPECT_TRUE(table.IsRecordLocked(5));
  // Record locks do not nest: the holder itself is refused a second lock on record 5, and its own
  // record lock also keeps it from locking the table.
  EXPECT_EQ(CodeOf([&] { table.LockRecord(5); }), LEDRA_RECLOCKFAILED);
  EXPECT_EQ(CodeOf([&] { table.LockTable(); }), LEDRA_LOCKED);
  table.UnlockRecord(5);
  EXPECT_FALSE(table.IsRecordLocked(5));

  table.LockTable();
  // Under the table lock a record lock returns false instead of raising, and no mark is made for
  // record 7. The caller may still pair it with an unlock.
  EXPECT_FALSE(table.LockRecord(7));
  EXPECT_FALSE(table.IsRecordLocked(7));
  table.UnlockRecord(7);  // covered by the table lock: nothing to do
  table.UnlockTable();
  EXPECT_EQ(CodeOf([&] { table.UnlockTable(); }), LEDRA_UNLOCKFAILED);
  // A record far beyond the bitmaps' first size.
  table.LockRecord(100000);
  EXPECT_TRUE(table.IsRecordLocked(100000));
  table.UnlockAllRecords(false);
  EXPECT_FALSE(table.IsRecordLocked(100000));
}

// An exclusive open shuts every other open out, so its record locks live in the bitmaps alone:
// the lock rules hold the same, while the record's byte stays free in the data file.
TEST_F(DataTableTest, AnExclusiveTableKeepsRecordLocksWithoutTheirBytes) {
  CreateClosed();
  const struct {
    const char* name;
    bool exclusive;
  } rows[] = {{"shared", false}, {"exclusive", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TDataTable table(directory_, "Clips");
    // Has to be set before Open, since it decides how the files are opened.
    table.Exclusive = row.exclusive;
    table.Open(false, true);
    table.LockRecord(5);
    EXPECT_TRUE(table.IsRecordLocked(5));
    EXPECT_EQ(CodeOf([&] { table.LockRecord(5); }), LEDRA_RECLOCKFAILED);
    EXPECT_EQ(CodeOf([&] { table.LockTable(); }), LEDRA_LOCKED);
    // Asks the data file itself, past the bitmaps. In the shared row record 5's byte is already
    // taken, so this returns false; in the exclusive row it returns true, and the probe then has
    // to give the byte back.
    const bool byte_free = table.DataFile().LockRecordRegion(5);
    EXPECT_EQ(byte_free, row.exclusive);
    if (byte_free) {
      EXPECT_TRUE(table.DataFile().UnlockRecordRegion(5));
    }

    directory_.InTransaction = true;
    table.StartTransaction();
    // Record 5 was locked before the transaction and record 6 inside it; once released inside,
    // both become kept locks.
    table.UnlockRecord(5);
    table.LockRecord(6);
    table.UnlockRecord(6);
    EXPECT_TRUE(table.IsRecordLockKept(5));
    EXPECT_TRUE(table.IsRecordLockKept(6));
    table.CommitTransaction(false, true);
    directory_.InTransaction = false;
    EXPECT_FALSE(table.IsRecordLockKept(5));
    EXPECT_FALSE(table.IsRecordLockKept(6));
    // The commit has dropped the kept lock on 5 altogether, so there is nothing left to unlock.
    EXPECT_EQ(CodeOf([&] { table.UnlockRecord(5); }), LEDRA_UNLOCKFAILED);
    // Every byte is free again.
    EXPECT_TRUE(table.DataFile().LockRecordRegion(5));
    EXPECT_TRUE(table.DataFile().UnlockRecordRegions(5, 5));
  }
}

TEST_F(DataTableTest, SemaphoresOutOfRangeAreRefused) {
  CreateClosed();
  TDataTable table(directory_, "Clips");
  table.Open(false, true);
  // Numbers just outside the range, 0 and 1025, are refused and 1024 is the highest accepted.
  // Refusal is a false result, not a raised error.
  EXPECT_FALSE(table.LockSemaphore(0));
  EXPECT_FALSE(table.LockSemaphore(1025));
  EXPECT_TRUE(table.LockSemaphore(1024));
  EXPECT_TRUE(table.UnlockSemaphore(1024));
  EXPECT_FALSE(table.UnlockSemaphore(-1));
}

// "Clips" open in this session (mine_) and in a second session of this process (theirs_).
class TwoSessionTableTest : public DataTableTest {
 protected:
  TwoSessionTableTest() {
    // The files must exist before either table opens, so both tables are optionals filled in here
    // rather than in the member initializers.
    CreateClosed();
    mine_.emplace(directory_, "Clips");
    theirs_.emplace(*other_directory_, "Clips");
    mine_->Open(false, true);
    theirs_->Open(false, true);
  }
  // Initialized before the constructor body runs, so both sessions already have zero retries when
  // the tables open. Declared ahead of theirs_, it is also destroyed after the table that uses it.
  const std::unique_ptr<TDataDirectory> other_directory_ = OtherSessionDirectory();
  std::optional<TDataTable> mine_;
  std::optional<TDataTable> theirs_;
};

// Two sessions of one process share the file objects, so the locks of one refuse the other.
TEST_F(TwoSessionTableTest, AnotherSessionIsRefusedAndAKeptLockHoldsUntilTheTransactionEnds) {

  mine_->LockRecord(3);
  EXPECT_EQ(CodeOf([&] { theirs_->LockRecord(3); }), LEDRA_RECLOCKFAILED);
  EXPECT_EQ(CodeOf([&] { theirs_->LockTable(); }), LEDRA_LOCKED);

  directory_.InTransaction = true;
  mine_->StartTransaction();
  mine_->UnlockRecord(3);
  // Locked and kept are separate states: after the release the record no longer counts as locked
  // for its owner, yet the other session is still refused.
  EXPECT_FALSE(mine_->IsRecordLocked(3));
  EXPECT_TRUE(mine_->IsRecordLockKept(3));
  EXPECT_EQ(CodeOf([&] { theirs_->LockRecord(3); }), LEDRA_RECLOCKFAILED);
  mine_->LockRecord(3);  // taken again from the kept lock, without touching the file
  mine_->UnlockRecord(3);
  mine_->CommitTransaction(false, true);
  directory_.InTransaction = false;
  EXPECT_FALSE(mine_->IsRecordLockKept(3));
  theirs_->LockRecord(3);
  EXPECT_TRUE(theirs_->IsRecordLocked(3));
}

// The end of a transaction gives back runs of kept locks together; a lock held outside the
// transaction, between two runs, stays.
TEST_F(TwoSessionTableTest, KeptLockRunsAreAllGivenBackAtTheTransactionsEnd) {
  // These form the runs 1-4, 6-7 and 9. Record 5, locked before the transaction and not released
  // in it, fills the gap between the first two, so giving back 1-7 in one piece would wrongly free
  // it.
  const std::vector<std::int32_t> kept = {1, 2, 3, 4, 6, 7, 9};
  mine_->LockRecord(5);
  directory_.InTransaction = true;
  mine_->StartTransaction();
  for (const std::int32_t number : kept) {
    mine_->LockRecord(number);
    mine_->UnlockRecord(number);
  }
  mine_->CommitTransaction(false, true);
  directory_.InTransaction = false;
  EXPECT_TRUE(mine_->IsRecordLocked(5));
  EXPECT_EQ(CodeOf([&] { theirs_->LockRecord(5); }), LEDRA_RECLOCKFAILED);
  for (const std::int32_t number : kept) {
    SCOPED_TRACE(number);
    EXPECT_FALSE(mine_->IsRecordLockKept(number));
    theirs_->LockRecord(number);
    EXPECT_TRUE(theirs_->IsRecordLocked(number));
  }
}

// Locks taken ahead inside a transaction are kept ones from the start: another session is
// refused them until the transaction ends. Records this state holds split the runs; a run part
// of which another session holds is left to the single locks; outside a transaction nothing is
// taken.
TEST_F(TwoSessionTableTest, LocksTakenAheadAreKeptUntilTheTransactionsEnd) {
  // No transaction is running yet, so this takes nothing. The other session's lock on record 2
  // proves it, because LockRecord would raise if refused.
  mine_->KeepRecordLocksAhead(1, 3);
  EXPECT_FALSE(mine_->IsRecordLockKept(2));
  theirs_->LockRecord(2);
  theirs_->UnlockRecord(2);

  mine_->LockRecord(5);
  theirs_->LockRecord(12);
  directory_.InTransaction = true;
  mine_->StartTransaction();
  // Record 5 is already locked here, so the range 1-8 is taken as two runs, 1-4 and 6-8, and 5
  // stays an ordinary lock.
  mine_->KeepRecordLocksAhead(1, 8);
  // The other session holds 12, so none of 10-14 is taken, not even the free records around it.
  mine_->KeepRecordLocksAhead(10, 14);
  const std::vector<std::int32_t> ahead = {1, 2, 3, 4, 6, 7, 8};
  for (const std::int32_t number : ahead) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(mine_->IsRecordLockKept(number));
    EXPECT_EQ(CodeOf([&] { theirs_->LockRecord(number); }), LEDRA_RECLOCKFAILED);
  }
  EXPECT_TRUE(mine_->IsRecordLocked(5));
  EXPECT_FALSE(mine_->IsRecordLockKept(5));
  for (std::int32_t number = 10; number <= 14; ++number) {
    EXPECT_FALSE(mine_->IsRecordLockKept(number)) << number;
  }
  mine_->LockRecord(10);  // a single lock as before
  // Released inside the transaction, record 10 now becomes a kept lock too, which is why it joins
  // the list checked after the commit.
  mine_->UnlockRecord(10);
  mine_->LockRecord(7);  // from the lock taken ahead
  EXPECT_TRUE(mine_->IsRecordLocked(7));
  mine_->UnlockRecord(7);
  mine_->CommitTransaction(false, true);
  directory_.InTransaction = false;

  // Record 12 is left out because the other session still holds it and a second lock would be
  // refused even to its holder.
  for (const std::int32_t number : {1, 2, 3, 4, 6, 7, 8, 10}) {
    SCOPED_TRACE(number);
    EXPECT_FALSE(mine_->IsRecordLockKept(number));
    theirs_->LockRecord(number);
    EXPECT_TRUE(theirs_->IsRecordLocked(number));
  }
  // The commit gives back kept locks only; record 5 was never released, so it outlives the
  // transaction.
  EXPECT_EQ(CodeOf([&] { theirs_->LockRecord(5); }), LEDRA_RECLOCKFAILED);
}

TEST_F(DataTableTest, EmptyDeleteAndRename) {
  CreateClosed(true);
  {
    TDataTable table(directory_, "Clips");
    table.Open(false, true);
    table.EmptyTable();
    table.Close(false, false);
    // Renaming is done on the closed table and moves all three files; the blob definition is used
    // so that there is a third one.
    table.RenameTable(directory_, "Renamed", false);
  }
  EXPECT_FALSE(Exists("Clips.dat"));
  EXPECT_TRUE(Exists("Renamed.dat"));
  EXPECT_TRUE(Exists("Renamed.idx"));
  EXPECT_TRUE(Exists("Renamed.blb"));
  TDataTable renamed(directory_, "Renamed");
  // Deletes through an object that was never opened.
  renamed.DeleteTable();
  EXPECT_FALSE(Exists("Renamed.dat"));
  EXPECT_FALSE(Exists("Renamed.idx"));
  EXPECT_FALSE(Exists("Renamed.blb"));
}

TEST_F(DataTableTest, AnEncryptedTableOpensOnlyWithItsPassword) {
  TTableDefinition definition = TestTableDefinition(true);
  definition.Encrypted = true;
  definition.Password = "secret";
  {
    TDataTable refused(directory_, "Clips");
    // The session does not know the password yet, so creation is refused before any data file is
    // left behind. After AddPassword the same definition goes through.
    EXPECT_EQ(CodeOf([&] { refused.CreateTable(definition, false); }), LEDRA_NOTSUFFTABLERIGHTS);
    EXPECT_FALSE(Exists("Clips.dat"));
  }
  session_.AddPassword("secret");
  {
    TDataTable table(directory_, "Clips");
    table.CreateTable(definition, false);
    table.Close(false, false);
  }
  TDataTable table(directory_, "Clips");
  table.Open(false, true);
  EXPECT_TRUE(table.IsEncrypted());
  EXPECT_EQ(table.GetPassword(), "secret");
  table.Close(false, false);

  // Passwords belong to a session: this one shares the engine and the folder but was never given
  // the password, so its open is refused.
  TDataSession& stranger = *engine_.CreateSession();
  TDataDirectory other(stranger, dir_.str() + "/", "db");
  TDataTable locked_out(other, "Clips");
  EXPECT_EQ(CodeOf([&] { locked_out.Open(false, true); }), LEDRA_NOTSUFFTABLERIGHTS);
  EXPECT_FALSE(locked_out.IsOpen);
}

TEST_F(DataTableTest, ASoundTableRepairsToNothing) {
  CreateClosed(true);
  TDataTable table(directory_, "Clips");
  table.Open(false, true);
  std::vector<std::string> lines;
  // With blob fields in the table, all three flags refer to files that exist. True flags together
  // with no reported line mean that nothing needed repair.
  const TTableHeaderCheck check =
      table.RepairHeaders(true, [&](const std::string& line) { lines.push_back(line); });
  EXPECT_TRUE(check.Data);
  EXPECT_TRUE(check.Index);
  EXPECT_TRUE(check.Blob);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace dbe
