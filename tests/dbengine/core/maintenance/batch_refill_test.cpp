// A table emptied and filled again in batches, as a canned result is on every run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "record_batch_fixture.h"

namespace dbe {
namespace batch_refill_test {

using record_batch::Bytes;
using RefillTest = record_batch::RecordBatchAppendTest;

// A table emptied and filled again in batches, as a canned result is on every run, holds exactly
// each fill's rows: buffers the emptying gave back serve the next fill, more or fewer rows than
// before, also when the cache holds far fewer records than a fill; the file then holds them too.
TEST_F(RefillTest, AnEmptiedTableFilledAgainHoldsEachFillsRows) {
  const struct {
    const char* name;
    std::int32_t cache_records;  // the data cache's most buffers
  } caches[] = {{"a large cache", 8192}, {"a cache of four records", 4}};
  const std::vector<std::int32_t> fills = {30, 5, 70, 1, 70, 12};
  for (const auto& cache : caches) {
    SCOPED_TRACE(cache.name);
    engine_.MaxDataBufferCount = cache.cache_records;
    const std::string id = std::to_string(cache.cache_records);
    Create("single" + id);
    Create("batch" + id);
    TDataCursor single(directory_);
    TDataCursor batch(directory_);
    Open(single, "single" + id, true);
    Open(batch, "batch" + id, true);
    const auto size = static_cast<std::size_t>(batch.GetRecordSize());
    std::int32_t first = 100;
    for (const std::int32_t count : fills) {
      SCOPED_TRACE(count);
      std::vector<std::int32_t> numbers;
      // Keys out of order within each fill (37 is prime to every count), none of the last fill's.
      for (std::int32_t k = count - 1; k >= 0; --k) numbers.push_back(first + (k * 37) % count);
      first += 1000;
      for (TDataCursor* cursor : {&single, &batch}) cursor->EmptyTable();
      Bytes single_rows = Rows(single, numbers);
      for (std::size_t at = 0; at < single_rows.size(); at += size) {
        single.AppendRecord(std::span(single_rows).subspan(at, size), false, false, false, true,
                            false);
      }
      Bytes batch_rows = Rows(batch, numbers);
      batch.AppendRecords(batch_rows, size, false);
      ASSERT_EQ(batch.GetTableRecordCount(), count);
      const std::vector<std::string> lines = Contents(batch);
      ASSERT_EQ(lines.size(), 2 * static_cast<std::size_t>(count) + 2);
      EXPECT_EQ(lines, Contents(single));
      // What the files hold, read again from the disk, is what the cache gave.
      batch.Close();
      Open(batch, "batch" + id, true);
      EXPECT_EQ(Contents(batch), lines);
    }
  }
}

}  // namespace batch_refill_test
}  // namespace dbe
