// Transactions of a directory over a shared table: what a rollback leaves, what a commit writes,
// and a commit that fails at the file layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/core/engine/table_write_operation.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/index_file.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "support/file_bytes.h"

namespace dbe {
namespace data_directory_transaction_test {

using Bytes = std::vector<std::uint8_t>;

// Refuses every write to a data file.
bool FailDataFileWrites(void*, const std::string& file_name) { return file_name.ends_with(".dat"); }

// Refuses every write to the file whose extension the user data points at.
bool FailWritesByExtension(void* extension, const std::string& file_name) {
  return file_name.ends_with(*static_cast<const std::string*>(extension));
}

class DataDirectoryTransactionTest : public DiskDirectoryTest {
 protected:
  DataDirectoryTransactionTest() {
    TDataTable& created = directory_.CreateTable("Clips", TestTableDefinition(true), false);
    directory_.ReleaseTable(created, false, false, nullptr, nullptr);
  }

  TDataTable& OpenShared() {
    return directory_.OpenTable("Clips", {}, false, false, nullptr, nullptr, false, true);
  }

  Bytes FileBytes(const std::string& file_name) const {
    return testing_support::ReadFileBytesAs<Bytes>(PathOf(file_name));
  }

  std::vector<Bytes> TableBytes() const {
    return {FileBytes("Clips.dat"), FileBytes("Clips.idx"), FileBytes("Clips.blb")};
  }

  // The file the extension names takes a change of its own header with the next record.
  static void ChangeHeaderOf(TDataTable& table, const std::string& extension) {
    (extension == ".idx" ? static_cast<TBufferedFile&>(table.IndexFile())
                         : static_cast<TBufferedFile&>(table.BlobFile()))
        .MarkHeaderChanged();
  }

  // A transaction on the table with two records committed at intervals and a third added,
  // which also changes the header of the file the extension names; the files as the interval
  // commits left them.
  std::vector<Bytes> TwoIntervalCommitsAndAThird(TDataTable& table, const std::string& extension) {
    directory_.StartTransaction(false, {"Clips"});
    for (const char* text : {"first", "second"}) {
      AddTestRecord(table, text);
      directory_.CommitTransaction(true, false, false);
    }
    std::vector<Bytes> committed = TableBytes();
    AddTestRecord(table, "third");
    ChangeHeaderOf(table, extension);
    return committed;
  }

  // The table as another directory of the session reads it from disk.
  std::int32_t RecordCountOnDisk() {
    TDataDirectory reader(session_, dir_.str() + "/", "db");
    TDataTable& table = reader.OpenTable("Clips", {}, false, false, nullptr, nullptr, false, true);
    return table.DataFile().State().RecordCount();
  }
};

TEST_F(DataDirectoryTransactionTest, ARolledBackTransactionLeavesTheFilesAsTheyWere) {
  TDataTable& table = OpenShared();
  const std::vector<Bytes> before = TableBytes();
  directory_.StartTransaction(false);
  directory_.StartTransaction(false);  // a second start does nothing
  ASSERT_TRUE(table.InTransaction);
  AddTestRecord(table, "first");
  AddTestRecord(table, "second");
  table.LockRecord(1);
  table.UnlockRecord(1);
  EXPECT_TRUE(table.IsRecordLockKept(1));
  EXPECT_EQ(TableBytes(), before);
  directory_.RollbackTransaction(false);
  EXPECT_FALSE(directory_.InTransaction);
  EXPECT_FALSE(table.InTransaction);
  EXPECT_FALSE(table.IsRecordLockKept(1));
  EXPECT_EQ(table.DataFile().State().RecordCount(), 0);
  EXPECT_EQ(TableBytes(), before);
  directory_.RollbackTransaction(false);  // without a transaction: nothing
  directory_.CommitTransaction(true, true, false);
}

// A write operation that the transaction's rollback undoes keeps no pre-images only where
// that rollback covers it: inside a transaction, on files that write nothing before the commit
// (a shared cache never flushes to make room). A failed one puts nothing back; the rollback
// leaves the files as they were.
TEST_F(DataDirectoryTransactionTest, AnOperationTheRollbackUndoesKeepsNoPreImages) {
  struct Case {
    const char* name;
    bool in_transaction;
    bool exclusive;
    bool takes_pre_images;
  } const cases[] = {{"shared, in a transaction", true, false, false},
                     {"exclusive, in a transaction", true, true, true},
                     {"shared, outside a transaction", false, false, true}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TDataTable& table = directory_.OpenTable("Clips", {}, row.exclusive, false, nullptr, nullptr,
                                             false, true);
    const std::vector<Bytes> before = TableBytes();
    if (row.in_transaction) directory_.StartTransaction(false);
    {
      TTableWriteOperation operation(table, TTableWriteOperation::TUndoneByTransaction{});
      EXPECT_TRUE(table.DataFile().KeepingPreImages());
      EXPECT_EQ(table.DataFile().TakingPreImages(), row.takes_pre_images);
      EXPECT_EQ(table.IndexFile().TakingPreImages(), row.takes_pre_images);
      {
        TTableWriteOperation row_write(table);  // joins: the outer one decides
        AddTestRecord(table, "first");
        AddTestRecord(table, "second");
      }
      EXPECT_TRUE(table.DataFile().KeepingPreImages());
      EXPECT_EQ(table.DataFile().State().RecordCount(), 2);
    }
    EXPECT_FALSE(table.DataFile().KeepingPreImages());
    // Put back by the operation where it kept pre-images, else left for the rollback.
    EXPECT_EQ(table.DataFile().State().RecordCount(), row.takes_pre_images ? 0 : 2);
    if (row.in_transaction) {
      directory_.RollbackTransaction(false);
      EXPECT_EQ(table.DataFile().State().RecordCount(), 0);
      // Outside one the rows were flushed: the header's change count moved on.
      EXPECT_EQ(TableBytes(), before);
    }
    directory_.ReleaseTable(table, false, false, nullptr, nullptr);
  }
}

TEST_F(DataDirectoryTransactionTest, ACommitWritesHeadersThatVerify) {
  struct Case {
    const char* name;
    std::vector<std::string> tables;
  };
  const Case cases[] = {{"over all tables", {}}, {"limited", {"Clips.dat"}}};
  std::int32_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDataTable& table = OpenShared();
    directory_.StartTransaction(false, c.tables);
    AddTestRecord(table, "kept");
    directory_.CommitTransaction(true, false, false);  // written, the transaction goes on
    EXPECT_TRUE(directory_.InTransaction);
    EXPECT_TRUE(table.InTransaction);
    EXPECT_EQ(RecordCountOnDisk(), ++expected);
    AddTestRecord(table, "more");
    directory_.CommitTransaction(true, true, false);
    EXPECT_FALSE(directory_.InTransaction);
    EXPECT_FALSE(table.InTransaction);
    EXPECT_EQ(RecordCountOnDisk(), ++expected);
    directory_.ReleaseTable(table, false, false, nullptr, nullptr);
  }
}

TEST_F(DataDirectoryTransactionTest, AFailedCommitKeepsTheTransactionAndASecondOneWritesIt) {
  TDataTable& table = OpenShared();
  directory_.StartTransaction(false, {"Clips"});
  AddTestRecord(table, "survives");
  table.LockRecord(1);
  table.UnlockRecord(1);

  engine_.SetWriteFaultHook(nullptr, FailDataFileWrites);
  EXPECT_EQ(CodeOf([&] { directory_.CommitTransaction(true, true, false); }), LEDRA_WRITEERR);
  EXPECT_TRUE(directory_.InTransaction);
  EXPECT_TRUE(table.InTransaction);
  EXPECT_TRUE(table.IsRecordLockKept(1));
  EXPECT_EQ(RecordCountOnDisk(), 0);

  engine_.SetWriteFaultHook(nullptr, nullptr);
  directory_.CommitTransaction(true, true, false);
  EXPECT_FALSE(directory_.InTransaction);
  EXPECT_FALSE(table.IsRecordLockKept(1));
  EXPECT_EQ(RecordCountOnDisk(), 1);
}

// The data file is written first: a commit that then fails on the index or the BLOB file puts
// the data file back, so no record on disk points at what never came; a second commit writes
// the same changes.
TEST_F(DataDirectoryTransactionTest, ACommitFailingOnALaterFileLeavesEveryFileAsItWas) {
  for (std::string extension : {".idx", ".blb"}) {
    SCOPED_TRACE(extension);
    TDataTable& table = OpenShared();
    const std::int32_t count = table.DataFile().State().RecordCount();
    const std::vector<Bytes> before = TableBytes();
    directory_.StartTransaction(false, {"Clips"});
    AddTestRecord(table, "survives");
    ChangeHeaderOf(table, extension);

    engine_.SetWriteFaultHook(&extension, FailWritesByExtension);
    EXPECT_EQ(CodeOf([&] { directory_.CommitTransaction(true, true, false); }), LEDRA_WRITEERR);
    EXPECT_TRUE(table.InTransaction);
    EXPECT_EQ(TableBytes(), before);
    EXPECT_EQ(RecordCountOnDisk(), count);

    engine_.SetWriteFaultHook(nullptr, nullptr);
    directory_.CommitTransaction(true, true, false);
    EXPECT_EQ(RecordCountOnDisk(), count + 1);
    directory_.ReleaseTable(table, false, false, nullptr, nullptr);
  }
}

// Commits at intervals of one transaction write the same index pages again and again: one that
// fails on a later file puts back exactly what the commit before it wrote, and the next commit
// writes its changes.
TEST_F(DataDirectoryTransactionTest, AnIntervalCommitFailingOnALaterFileLeavesTheLastOnesBytes) {
  for (std::string extension : {".idx", ".blb"}) {
    SCOPED_TRACE(extension);
    TDataTable& table = OpenShared();
    const std::int32_t count = table.DataFile().State().RecordCount();
    const std::vector<Bytes> before = TwoIntervalCommitsAndAThird(table, extension);
    EXPECT_EQ(RecordCountOnDisk(), count + 2);

    engine_.SetWriteFaultHook(&extension, FailWritesByExtension);
    EXPECT_EQ(CodeOf([&] { directory_.CommitTransaction(true, false, false); }), LEDRA_WRITEERR);
    EXPECT_TRUE(table.InTransaction);
    EXPECT_EQ(TableBytes(), before);
    EXPECT_EQ(RecordCountOnDisk(), count + 2);

    engine_.SetWriteFaultHook(nullptr, nullptr);
    directory_.CommitTransaction(true, true, false);
    EXPECT_EQ(RecordCountOnDisk(), count + 3);
    directory_.ReleaseTable(table, false, false, nullptr, nullptr);
  }
}

// The same, when no cursor holds the table at the transaction's end: the table closes with the
// commit, so its files keep no images of what it writes. A failing one still puts back exactly
// what the interval commits wrote, a second one writes it, and the table opened again commits
// and undoes a failing commit from what it reads.
TEST_F(DataDirectoryTransactionTest, AnEndingCommitOfATableNoneHoldsUndoesToTheIntervalCommits) {
  for (std::string extension : {".idx", ".blb"}) {
    SCOPED_TRACE(extension);
    TDataTable& table = OpenShared();
    const std::int32_t count = table.DataFile().State().RecordCount();
    const std::vector<Bytes> before = TwoIntervalCommitsAndAThird(table, extension);
    directory_.ReleaseTable(table, false, false, nullptr, nullptr);
    ASSERT_EQ(table.OpenCount, 0);

    engine_.SetWriteFaultHook(&extension, FailWritesByExtension);
    EXPECT_EQ(CodeOf([&] { directory_.CommitTransaction(true, true, false); }), LEDRA_WRITEERR);
    EXPECT_TRUE(table.InTransaction);
    EXPECT_EQ(TableBytes(), before);
    EXPECT_EQ(RecordCountOnDisk(), count + 2);
    engine_.SetWriteFaultHook(nullptr, nullptr);
    directory_.CommitTransaction(true, true, false);  // the table closes with it
    EXPECT_EQ(RecordCountOnDisk(), count + 3);

    // Commit after commit on the table opened again, the last one failing.
    TDataTable& again = OpenShared();
    directory_.StartTransaction(false, {"Clips"});
    AddTestRecord(again, "fourth");
    directory_.CommitTransaction(true, false, false);
    const std::vector<Bytes> after_fourth = TableBytes();
    AddTestRecord(again, "fifth");
    ChangeHeaderOf(again, extension);
    engine_.SetWriteFaultHook(&extension, FailWritesByExtension);
    EXPECT_EQ(CodeOf([&] { directory_.CommitTransaction(true, true, false); }), LEDRA_WRITEERR);
    EXPECT_EQ(TableBytes(), after_fourth);
    engine_.SetWriteFaultHook(nullptr, nullptr);
    directory_.CommitTransaction(true, true, false);
    EXPECT_EQ(RecordCountOnDisk(), count + 5);
    directory_.ReleaseTable(again, false, false, nullptr, nullptr);
  }
}

TEST_F(DataDirectoryTransactionTest, ALimitedTransactionOpensItsTableAndClosesItAtTheEnd) {
  directory_.StartTransaction(false, {"Clips"});
  TDataTable* table = directory_.FindTable("Clips");
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->InTransaction);
  EXPECT_EQ(table->OpenCount, 0);
  directory_.CommitTransaction(true, true, false);
  EXPECT_EQ(directory_.FindTable("Clips"), nullptr);
}

}  // namespace data_directory_transaction_test
}  // namespace dbe
