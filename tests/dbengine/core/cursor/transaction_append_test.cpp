// Appends inside one long transaction, whose new records the data file's cache holds until the
// commit, in a cache of one record and of many: the free slots are taken first, another cursor
// reads every new record back before the commit, a refused duplicate key part-way leaves the
// rest standing, a rollback leaves the files byte for byte as before, and a commit stores them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/format/data_file.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "support/file_bytes.h"
#include "write_test_table.h"

namespace dbe {
namespace transaction_append_test {

using write_test::TRow;
using write_test::RowsOf;
using write_test::TRows;

constexpr int kStoredRows = 40;
constexpr int kDeletedRows = 5;
constexpr int kAppendedRows = 1500;

std::string Name(int i) { return "row " + std::to_string(100000 + i); }
TRow Row(int i) { return {i % 11, "text " + std::to_string(i) + std::string(i % 60, 'z')}; }

class TransactionAppendTest : public DiskDirectoryTest {
 protected:
  ~TransactionAppendTest() override {
    engine_.MaxDataBufferCount = 8192;
  }

  std::string Folder(const std::string& name) const { return dir_ / name; }
  std::string FilePath(const std::string& folder, const std::string& extension) const {
    return Folder(folder) + "/" + write_test::kTableName + extension;
  }
  std::string Bytes(const std::string& folder, const std::string& extension) const {
    return testing_support::ReadFileBytes(FilePath(folder, extension));
  }

  // The table with kStoredRows rows, kDeletedRows of them deleted again (slots 3, 6, ...).
  std::unique_ptr<TDataDirectory> Populated(const std::string& folder, TRows& rows) {
    std::filesystem::create_directories(Folder(folder));
    auto directory = std::make_unique<TDataDirectory>(session_, Folder(folder) + "/", folder);
    write_test::CreateTable(*directory);
    TDataCursor cursor(*directory);
    cursor.Open(write_test::kTableName, false);
    for (int i = 0; i < kStoredRows; ++i) {
      write_test::Append(cursor, Name(i), Row(i));
      rows[Name(i)] = Row(i);
    }
    for (int i = 0; i < kDeletedRows; ++i) {
      write_test::Delete(cursor, Name(3 * i + 2));
      rows.erase(Name(3 * i + 2));
    }
    return directory;
  }

  // The transaction's appends, with a refused duplicate of a stored row in the middle.
  static void AppendRows(TDataCursor& cursor, TRows& rows) {
    for (int i = 0; i < kAppendedRows; ++i) {
      const int n = kStoredRows + i;
      if (i == kAppendedRows / 2) {
        EXPECT_EQ(CodeOf([&] { write_test::Append(cursor, Name(0), Row(n)); }), LEDRA_KEYVIOL);
      }
      write_test::Append(cursor, Name(n), Row(n));
      rows[Name(n)] = Row(n);
    }
  }
};

TEST_F(TransactionAppendTest, NewRecordsHeldUntilTheCommitReadBackRollBackAndStore) {
  for (const std::int32_t cache : {1, 8192}) {
    SCOPED_TRACE("records in the cache: " + std::to_string(cache));
    const std::string folder = "cache" + std::to_string(cache);
    engine_.MaxDataBufferCount = cache;
    TRows stored;
    const std::unique_ptr<TDataDirectory> directory = Populated(folder, stored);
    const std::string data_before = Bytes(folder, ".dat");
    const std::string index_before = Bytes(folder, ".idx");

    TRows appended = stored;
    {
      TDataCursor writer(*directory);
      writer.Open(write_test::kTableName, false);
      TDataCursor reader(*directory);
      reader.Open(write_test::kTableName, false);
      directory->StartTransaction(false);
      AppendRows(writer, appended);
      // The free slots went first; the rest follow the last slot.
      EXPECT_EQ(writer.Table()->DataFile().State().Header().FirstFreeRecord, 0);
      EXPECT_EQ(writer.Table()->DataFile().State().Header().NextRecord,
                kStoredRows + kAppendedRows - kDeletedRows + 1);
      EXPECT_EQ(RowsOf(reader), appended);
      directory->RollbackTransaction(false);
      EXPECT_EQ(RowsOf(reader), stored);
    }
    EXPECT_EQ(Bytes(folder, ".dat"), data_before);
    EXPECT_EQ(Bytes(folder, ".idx"), index_before);

    {
      TDataCursor writer(*directory);
      writer.Open(write_test::kTableName, false);
      directory->StartTransaction(false);
      AppendRows(writer, stored);
      directory->CommitTransaction(false, true, false);
    }
    TDataCursor reopened(*directory);
    reopened.Open(write_test::kTableName, false);
    EXPECT_EQ(RowsOf(reopened), stored);
    EXPECT_EQ(reopened.GetTableRecordCount(), kStoredRows + kAppendedRows - kDeletedRows);
  }
}

}  // namespace transaction_append_test
}  // namespace dbe
