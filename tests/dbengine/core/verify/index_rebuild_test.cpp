// Rebuilding every index of a table too large for the index cache to hold at once: a forced
// repair, the cursor's own rebuild right after opening, and a repair that finds one damaged
// record each leave a table that verifies clean with every row.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/index_file.h"
#include "verify_table_fixture.h"

namespace dbe::verify_test {
namespace index_rebuild_test {

constexpr std::int32_t kRows = 300;

std::set<std::int32_t> AllRows() {
  std::set<std::int32_t> rows;
  for (std::int32_t n = 1; n <= kRows; ++n) rows.insert(n);
  return rows;
}

TEST_F(VerifyTableTest, RebuildingTheIndexesOfALargerTableKeepsEveryRow) {
  CreateClipTable("Clips", kRows, {{7, 900}}, {kTitleField});
  struct Case {
    const char* name;
    std::function<void()> rebuild;
  };
  const Case cases[] = {
      {"forced repair", [this] { EXPECT_TRUE(Run("Copy", false, true).Result); }},
      {"rebuild right after opening",
       [this] {
         TDataCursor cursor(directory_);
         cursor.Exclusive = true;
         cursor.Open("Copy", false);
         cursor.RebuildIndexes();
         cursor.Close();
       }},
      {"repair of one changed record byte",
       [this] {
         PatchFile("Copy.dat", FieldOffset(150, kTitleField) + 6, {'Q'});  // "Clip Q50"
         EXPECT_FALSE(Run("Copy", false).Result);
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    CopyTable("Clips", "Copy");
    row.rebuild();
    const TRunReport after = Run("Copy", true);
    EXPECT_TRUE(after.Result);
    EXPECT_TRUE(after.Lines.empty()) << after.Lines.front();
    EXPECT_EQ(IndexValues("Copy"), AllRows());
  }
}

// The pages the cache held of the index file before the rebuild emptied it are no pages of
// the rebuilt file: none may stay beside the new pages of the same numbers.
TEST_F(VerifyTableTest, ARebuildKeepsNoCachedPageOfTheEmptiedIndexFile) {
  CreateClipTable("Clips", kRows, {}, {kTitleField});
  TDataCursor cursor(directory_);
  cursor.Exclusive = true;
  cursor.Open("Clips", false);
  cursor.SetIndexName("ByTitle");
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  while (cursor.GetNextRecord(record) == 0) {
  }
  TIndexFile& index_file = cursor.Table()->IndexFile();
  index_file.NoEvict = true;  // every page read or made stays in the cache
  ASSERT_GT(index_file.BufferCount(), 1);
  cursor.RebuildIndexes();
  std::int32_t pages_cached = 0;
  for (std::int32_t page = 1; page <= index_file.GetLastBufferNumber(); ++page) {
    if (index_file.FindCached(page) != nullptr) ++pages_cached;
  }
  EXPECT_EQ(index_file.BufferCount(), pages_cached);
  cursor.Close();
  const TRunReport after = Run("Clips", true);
  EXPECT_TRUE(after.Result);
  EXPECT_EQ(IndexValues("Clips"), AllRows());
}

}  // namespace index_rebuild_test
}  // namespace dbe::verify_test
