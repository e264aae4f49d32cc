// A long transaction's new records beyond what the data file's cache holds: their images wait
// outside the cache (TAppendedImages) until the commit. Another cursor reads them back, they are
// modified and deleted again (a deleted slot taken by the next append), a rollback and a refused
// duplicate leave the files as before, a commit stores the same slot bytes as a cache large
// enough for all of them, and a commit that fails (a refused write, a full disk) can be made
// again. Plain and encrypted tables. Another process reads none of them before the commit and
// all of them after.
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
#include "helper_process.h"
#include "shared_read_table.h"
#include "support/file_bytes.h"
#include "support/scoped_file_size_limit.h"
#include "write_test_table.h"

namespace dbe {
namespace appended_images_test {

using write_test::TRow;
using write_test::RowsOf;
using write_test::TRows;

constexpr int kStoredRows = 30;
constexpr int kAppendedRows = 700;
constexpr const char* kPassword = "secret";

std::string Name(int i) { return "row " + std::to_string(100000 + i); }
TRow Row(int i) { return {i % 13, "text " + std::to_string(i) + std::string(i % 70, 'q')}; }

// Refuses every write to the file whose extension the user data points at.
bool FailWritesByExtension(void* extension, const std::string& file_name) {
  return file_name.ends_with(*static_cast<const std::string*>(extension));
}

class AppendedImagesTest : public DiskDirectoryTest {
 protected:
  ~AppendedImagesTest() override {
    engine_.MaxDataBufferCount = 8192;
    engine_.MaxDataBufferSize = default_cache_bytes_;
  }

  std::string Folder(const std::string& name) const { return dir_ / name; }
  std::string Bytes(const std::string& folder, const std::string& extension) const {
    return testing_support::ReadFileBytes(Folder(folder) + "/" + write_test::kTableName +
                                          extension);
  }
  // The record slots of the data file, its header left out (it stamps the time of writing).
  std::string Slots(const std::string& folder, std::int64_t data_offset) const {
    return Bytes(folder, ".dat").substr(static_cast<std::size_t>(data_offset));
  }

  // The table with kStoredRows rows, in a cache of cache records from here on (0: room for
  // every record of the tests).
  std::unique_ptr<TDataDirectory> Populated(const std::string& folder, bool encrypted,
                                            std::int32_t cache, TRows& rows) {
    engine_.MaxDataBufferCount = cache > 0 ? cache : 8192;
    engine_.MaxDataBufferSize = cache > 0 ? default_cache_bytes_ : 64 << 20;
    std::filesystem::create_directories(Folder(folder));
    auto directory = std::make_unique<TDataDirectory>(session_, Folder(folder) + "/", folder);
    TTableDefinition definition = write_test::Definition();
    if (encrypted) {
      session_.AddPassword(kPassword);
      definition.Encrypted = true;
      definition.Password = kPassword;
    }
    {
      TDataCursor creator(*directory);
      creator.SetTableName(write_test::kTableName);
      creator.Exclusive = true;
      creator.CreateTable(definition, false, false);
    }
    TDataCursor cursor(*directory);
    cursor.Open(write_test::kTableName, false);
    for (int i = 0; i < kStoredRows; ++i) {
      write_test::Append(cursor, Name(i), Row(i));
      rows[Name(i)] = Row(i);
    }
    return directory;
  }

  const std::int32_t default_cache_bytes_ = engine_.MaxDataBufferSize;

  // Inside a transaction: appends, a refused duplicate part-way, then changes of appended rows
  // (every 7th gets a new text, every 11th is deleted) and as many appends again, which take
  // the deleted slots first. The most images the cache let go of at one time, through count.
  static void ChangeRows(TDataCursor& writer, TRows& rows, std::int32_t& most_images) {
    const auto note = [&] {
      most_images = std::max(most_images, writer.Table()->DataFile().AppendedImageCount());
    };
    for (int i = 0; i < kAppendedRows; ++i) {
      const int n = kStoredRows + i;
      if (i == kAppendedRows / 2) {
        EXPECT_EQ(CodeOf([&] { write_test::Append(writer, Name(0), Row(n)); }), LEDRA_KEYVIOL);
      }
      write_test::Append(writer, Name(n), Row(n));
      rows[Name(n)] = Row(n);
    }
    note();
    int deleted = 0;
    for (int i = 0; i < kAppendedRows; ++i) {
      const int n = kStoredRows + i;
      if (i % 11 == 0) {
        write_test::Delete(writer, Name(n));
        rows.erase(Name(n));
        ++deleted;
      } else if (i % 7 == 0) {
        const TRow changed{-n, "changed " + std::to_string(n)};
        write_test::Modify(writer, Name(n), Name(n), changed);
        rows[Name(n)] = changed;
      }
    }
    note();
    for (int i = 0; i < deleted; ++i) {
      const int n = kStoredRows + kAppendedRows + i;
      write_test::Append(writer, Name(n), Row(n));
      rows[Name(n)] = Row(n);
    }
    note();
  }
};

TEST_F(AppendedImagesTest, NewRecordsOutsideTheCacheReadBackRollBackAndStoreAsCachedOnes) {
  struct Case {
    const char* name;  // also the folder's
    std::int32_t cache;
    bool encrypted;
  } const cases[] = {{"one_record", 1, false},
                     {"sixteen_records", 16, false},
                     {"one_record_encrypted", 1, true},
                     {"sixteen_records_encrypted", 16, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same rows through a cache that holds every new record: the slots to match.
    const std::string reference = std::string(c.name) + "_reference";
    {
      TRows rows;
      const std::unique_ptr<TDataDirectory> directory =
          Populated(reference, c.encrypted, 0, rows);
      TDataCursor writer(*directory);
      writer.Open(write_test::kTableName, false);
      directory->StartTransaction(false);
      std::int32_t most_images = 0;
      ChangeRows(writer, rows, most_images);
      EXPECT_EQ(most_images, 0);
      directory->CommitTransaction(false, true, false);
    }

    TRows stored;
    const std::unique_ptr<TDataDirectory> directory =
        Populated(c.name, c.encrypted, c.cache, stored);
    const std::string data_before = Bytes(c.name, ".dat");
    const std::string index_before = Bytes(c.name, ".idx");
    std::int64_t data_offset = 0;
    TRows changed = stored;
    {
      TDataCursor writer(*directory);
      writer.Open(write_test::kTableName, false);
      data_offset = writer.Table()->DataFile().GetDataOffset();
      TDataCursor reader(*directory);
      reader.Open(write_test::kTableName, false);
      directory->StartTransaction(false);
      std::int32_t most_images = 0;
      ChangeRows(writer, changed, most_images);
      EXPECT_GT(most_images, kAppendedRows / 2);
      EXPECT_EQ(RowsOf(reader), changed);
      directory->RollbackTransaction(false);
      EXPECT_EQ(RowsOf(reader), stored);
    }
    EXPECT_EQ(Bytes(c.name, ".dat"), data_before);
    EXPECT_EQ(Bytes(c.name, ".idx"), index_before);

    {
      TDataCursor writer(*directory);
      writer.Open(write_test::kTableName, false);
      directory->StartTransaction(false);
      std::int32_t most_images = 0;
      ChangeRows(writer, stored, most_images);
      directory->CommitTransaction(false, true, false);
    }
    EXPECT_EQ(stored, changed);
    TDataCursor reopened(*directory);
    reopened.Open(write_test::kTableName, false);
    EXPECT_EQ(RowsOf(reopened), stored);
    EXPECT_EQ(Slots(c.name, data_offset), Slots(reference, data_offset));
  }
}

TEST_F(AppendedImagesTest, AFailedCommitLeavesTheFilesAsBeforeAndASecondOneWritesThem) {
  struct Case {
    const char* name;     // also the folder's
    std::string refused;  // the extension whose writes fail; none: the disk fills
  } const cases[] = {{"data_file_refused", ".dat"},
                     {"index_file_refused_after_the_data_file", ".idx"},
                     {"disk_full", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRows rows;
    const std::unique_ptr<TDataDirectory> directory = Populated(c.name, false, 1, rows);
    const std::string data_before = Bytes(c.name, ".dat");
    const std::string index_before = Bytes(c.name, ".idx");
    {
      TDataCursor writer(*directory);
      writer.Open(write_test::kTableName, false);
      directory->StartTransaction(false);
      std::int32_t most_images = 0;
      ChangeRows(writer, rows, most_images);
      EXPECT_GT(most_images, kAppendedRows / 2);
      {
        // Room for part of the new records.
        const std::unique_ptr<testing_support::ScopedFileSizeLimit> limit =
            c.refused.empty() ? std::make_unique<testing_support::ScopedFileSizeLimit>(data_before.size() + 8192)
                              : nullptr;
        std::string refused = c.refused;
        if (!c.refused.empty()) engine_.SetWriteFaultHook(&refused, FailWritesByExtension);
        EXPECT_NE(CodeOf([&] { directory->CommitTransaction(false, true, false); }), 0);
        engine_.SetWriteFaultHook(nullptr, nullptr);
      }
      EXPECT_TRUE(directory->InTransaction);
      EXPECT_EQ(Bytes(c.name, ".dat"), data_before);
      EXPECT_EQ(Bytes(c.name, ".idx"), index_before);
      directory->CommitTransaction(false, true, false);
    }
    TDataCursor reopened(*directory);
    reopened.Open(write_test::kTableName, false);
    EXPECT_EQ(RowsOf(reopened), rows);
  }
}

TEST_F(AppendedImagesTest, AnotherProcessReadsNoneBeforeTheCommitAndAllAfter) {
  namespace sr = shared_read;
  engine_.MaxDataBufferCount = 1;
  sr::CreateTable(directory_);
  TDataCursor writer(directory_);
  writer.Open(sr::kTableName, false);
  std::string committed;
  for (std::int32_t id = 1; id <= 3; ++id) {
    sr::Append(writer, id, {id, "stored", sr::Body(100, static_cast<std::uint8_t>(id))});
    committed += (committed.empty() ? "" : " ") + std::to_string(id);
  }
  testing_support::HelperProcess helper;
  ASSERT_EQ(helper.Ask("dir " + dir_.str() + "/"), "ok 0");
  ASSERT_EQ(helper.Ask("sopen " + dir_.str() + "/"), "ok");
  ASSERT_EQ(helper.Ask("sorder"), committed);

  directory_.StartTransaction(false, {sr::kTableName});
  std::string all = committed;
  for (std::int32_t id = 4; id <= 400; ++id) {
    sr::Append(writer, id, {id, "new", ""});
    all += " " + std::to_string(id);
  }
  EXPECT_GT(writer.Table()->DataFile().AppendedImageCount(), 300);
  EXPECT_EQ(helper.Ask("sorder"), committed);
  EXPECT_EQ(helper.Ask("srow 200"), "none");
  directory_.CommitTransaction(false, true, false);
  EXPECT_EQ(helper.Ask("sorder"), all);
  EXPECT_EQ(helper.Ask("srow 200"), sr::Describe(sr::TRow{200, "new", ""}));
  helper.Quit();
}

}  // namespace appended_images_test
}  // namespace dbe
