// A row the last of three indexes refuses, after the first two took its keys, leaves no trace:
// the row's own undo takes those keys out of their leaves again, so that the table holds, byte
// for byte, what a twin that never saw the row holds. Inside one transaction and row by row, in
// an index cache of one page and of many, for keys that go in at the end of the last leaf and
// in the middle of leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "index_descriptor_builder.h"
#include "support/file_bytes.h"
#include "table_fixtures.h"

namespace dbe {
namespace refused_insert_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kId = 1;
constexpr std::int32_t kCode = 2;
constexpr std::int32_t kText = 3;
constexpr std::int32_t kRows = 700;
constexpr std::int32_t kRefusedEvery = 23;
constexpr const char* kTable = "Rows";

// Where the two differ first; npos when they are the same.
std::size_t FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return std::string::npos;
  const auto [at, unused] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return static_cast<std::size_t>(at - a.begin());
}

struct TRun {
  const char* name;
  bool ascending;  // ids in order: every key of the primary index goes in at its end
  bool in_transaction;
  std::int32_t index_cache_bytes;  // 0: the engine's default; 1: one page
};

class RefusedInsertTest : public DiskDirectoryTest {
 protected:
  std::string Folder(const std::string& name) const { return dir_ / name; }
  std::string Stored(const std::string& folder, const char* extension) const {
    return testing_support::ReadFileBytes(Folder(folder) + "/" + kTable + extension);
  }

  // The primary index on Id, a second on Text that takes duplicates, a third, unique, on Code.
  std::unique_ptr<TDataDirectory> MakeTable(const std::string& folder) {
    std::filesystem::create_directories(Folder(folder));
    auto directory = std::make_unique<TDataDirectory>(session_, Folder(folder) + "/", folder);
    TTableDefinition definition;
    definition.Fields = {table_fixtures::Field("Id", classlib::ftInteger, 0),
                         table_fixtures::Field("Code", classlib::ftInteger, 0),
                         table_fixtures::Field("Text", classlib::ftString, 30)};
    table_fixtures::Number(definition.Fields);
    definition.IndexPageSize = 1024;  // small pages: the rows split leaves and grow roots
    definition.PrimaryIndex = Index("", {kId}, 0, true);
    definition.SecondaryIndexes = {Index("ByText", {kText}, 0, false),
                                   Index("ByCode", {kCode}, 0, true)};
    TDataCursor creator(*directory);
    creator.SetTableName(kTable);
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
    return directory;
  }

  static void Append(TDataCursor& cursor, std::int32_t id, std::int32_t code,
                     const std::string& text) {
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
    cursor.InitRecord(record);
    Bytes value(4);
    WriteInt32LE(id, value);
    cursor.PutField(kId, record, std::span<const std::uint8_t>(value));
    WriteInt32LE(code, value);
    cursor.PutField(kCode, record, std::span<const std::uint8_t>(value));
    cursor.PutField(kText, record,
                    std::span(reinterpret_cast<const std::uint8_t*>(text.c_str()),
                              text.size() + 1));
    cursor.AppendRecord(record, true, true, false, false, false);
  }

  // The rows, and with refusals, before every kRefusedEvery-th row one that takes a new id and
  // text but the code of the row before it.
  static void AppendRows(TDataDirectory& directory, const TRun& run, bool with_refusals) {
    TDataCursor cursor(directory);
    cursor.Open(kTable, false);
    if (run.in_transaction) directory.StartTransaction(false);
    for (std::int32_t i = 1; i <= kRows; ++i) {
      // Even ids for the rows; a refused row's odd id lies just below its row's.
      const std::int32_t place = run.ascending ? i : (i * 379) % (kRows + 1);
      const std::int32_t id = 2 * place;
      const std::string text = "t" + std::to_string(place % 97) + std::string(i % 13, 'x');
      if (with_refusals && i > 1 && i % kRefusedEvery == 0) {
        EXPECT_EQ(CodeOf([&] { Append(cursor, id - 1, 10000 + i - 1, text + "r"); }),
                  LEDRA_KEYVIOL);
      }
      Append(cursor, id, 10000 + i, text);
    }
    if (run.in_transaction) directory.CommitTransaction(false, true, false);
    EXPECT_EQ(cursor.GetTableRecordCount(), kRows);
  }
};

TEST_F(RefusedInsertTest, ARefusedRowLeavesTheTableAsATwinWithoutIt) {
  const TRun runs[] = {
      {"ascending ids in a transaction", true, true, 0},
      {"ids into the middle in a transaction", false, true, 0},
      {"ascending ids row by row", true, false, 0},
      {"ids into the middle row by row", false, false, 0},
      {"ascending ids in a transaction, one index page cached", true, true, 1},
      {"ids into the middle row by row, one index page cached", false, false, 1},
  };
  const std::int32_t default_cache = engine_.MaxIndexBufferSize;
  for (const TRun& run : runs) {
    SCOPED_TRACE(run.name);
    engine_.MaxIndexBufferSize = run.index_cache_bytes > 0 ? run.index_cache_bytes : default_cache;
    const std::string with = std::string("with") + std::to_string(&run - runs);
    const std::string without = std::string("without") + std::to_string(&run - runs);
    {
      const std::unique_ptr<TDataDirectory> refused = MakeTable(with);
      AppendRows(*refused, run, true);
    }
    {
      const std::unique_ptr<TDataDirectory> twin = MakeTable(without);
      AppendRows(*twin, run, false);
    }
    for (const char* extension : {".idx", ".dat"}) {
      SCOPED_TRACE(extension);
      std::string refused_bytes = Stored(with, extension);
      std::string twin_bytes = Stored(without, extension);
      if (std::string(extension) == ".dat") {
        // The data header's change counter and time of the last update move with every
        // header write, a refused row's too.
        refused_bytes.erase(0, 512);
        twin_bytes.erase(0, 512);
      }
      EXPECT_EQ(refused_bytes.size(), twin_bytes.size());
      EXPECT_EQ(FirstDifference(refused_bytes, twin_bytes), std::string::npos);
    }
  }
  engine_.MaxIndexBufferSize = default_cache;
}

}  // namespace refused_insert_test
}  // namespace dbe
