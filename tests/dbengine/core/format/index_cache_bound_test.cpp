// The index file's cache holds no more bytes than its bound while pages fill and split: a page
// is counted at the room it holds, which is more than the page's data size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_page.h"
#include "disk_directory_fixture.h"
#include "index_descriptor_builder.h"

namespace dbe {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kKey = 1;
constexpr std::int32_t kSplittingRows = 3000;
constexpr std::int32_t kRowsPerCommit = 50;
// The bound, in pages of the table's size: far fewer than the index grows to.
constexpr std::int32_t kBoundPages = 24;

// Keys of about a tenth of the page: an overfull page holds one more than fits.
struct PageSizeCase {
  const char* name;
  std::uint16_t key_width;
  std::int32_t page_size;
};

constexpr PageSizeCase kPageSizeCases[] = {
    {"4096-byte pages", 200, 4096},
    {"8192-byte pages", 400, 8192},
    {"16384-byte pages", 500, 16384},
};

// The bytes the cached pages hold, by a walk of the cache's chain.
std::int64_t HeldBytes(const TIndexFile& file) {
  std::int64_t bytes = 0;
  for (const TBuffer* page = file.Head(); page != nullptr; page = page->Next) {
    bytes += page->Allocated() + static_cast<std::int64_t>(sizeof(TPage));
  }
  return bytes;
}

std::int64_t RoomBytes(const TIndexFile& file) {
  std::int64_t bytes = 0;
  for (const TBuffer* page = file.Head(); page != nullptr; page = page->Next) {
    bytes += page->Allocated();
  }
  return bytes;
}

class IndexCacheBoundTest : public DiskDirectoryTest {
 protected:
  void Create(const std::string& table, std::uint16_t key_width, std::int32_t page_size) {
    TTableDefinition definition;
    definition.IndexPageSize = page_size;
    definition.Fields = {table_fixtures::Field("Name", classlib::ftString, key_width)};
    table_fixtures::Number(definition.Fields);
    definition.PrimaryIndex = Index("", {kKey}, 0, true);
    TDataCursor creator(directory_);
    creator.SetTableName(table);
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
  }

  // Ascending keys of nearly the field's width, so that every leaf fills and splits.
  static void PutKey(TDataCursor& cursor, Bytes& record, std::int32_t row, std::uint16_t width) {
    char number[16];
    std::snprintf(number, sizeof number, "%08d", row);
    std::string key(static_cast<std::size_t>(width) - 8, 'k');
    key += number;
    cursor.InitRecord(record);
    cursor.PutField(kKey, record,
                    std::span(reinterpret_cast<const std::uint8_t*>(key.c_str()), key.size() + 1));
  }
};

TEST_F(IndexCacheBoundTest, CachedPagesStayWithinTheBoundInBytesAsTheyFillAndSplit) {
  for (const PageSizeCase& row : kPageSizeCases) {
    SCOPED_TRACE(row.name);
    const std::string table = "Keys" + std::to_string(row.page_size);
    Create(table, row.key_width, row.page_size);
    engine_.MaxIndexBufferSize = kBoundPages * row.page_size;
    TDataCursor cursor(directory_);
    cursor.Open(table, false);
    TIndexFile& index = cursor.Table()->IndexFile();
    ASSERT_EQ(index.PageSize, row.page_size);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    std::int64_t most_held = 0;
    for (std::int32_t n = 1; n <= kSplittingRows; ++n) {
      if (n % kRowsPerCommit == 1) directory_.StartTransaction(false, {table});
      PutKey(cursor, record, n, row.key_width);
      cursor.AppendRecord(record, false, true, false, false, false);
      if (n % kRowsPerCommit != 0) continue;
      directory_.CommitTransaction(true, true, false);
      EXPECT_EQ(index.CachedRoomBytes(), RoomBytes(index));
      most_held = std::max(most_held, HeldBytes(index));
    }
    EXPECT_LE(most_held, engine_.MaxIndexBufferSize);
    // The index outgrew the bound several times over, so the cache was full.
    EXPECT_GT(index.GetLastBufferNumber(), 3 * kBoundPages);
    EXPECT_GT(most_held, engine_.MaxIndexBufferSize / 2);
    cursor.Close();
  }
}

}  // namespace
}  // namespace dbe
