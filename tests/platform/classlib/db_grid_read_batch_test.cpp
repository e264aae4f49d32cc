// The grid reads a page of rows as one batch of its dataset's reads: every record it fetches is
// read between one BeginReadBatch and its EndReadBatch, and the batch ends before the grid is
// done, also when the page read leaves the dataset where it stood.
#include <gtest/gtest.h>

#include <string>

#include "memory_data_set.h"
#include "platform/classlib/data_source.h"
#include "platform/classlib/db_grid.h"

namespace classlib {
namespace {

class BatchCountingDataSet : public classlib_test::MemoryDataSet {
 public:
  using MemoryDataSet::MemoryDataSet;

  void BeginReadBatch() override {
    ++depth;
    ++batches;
  }
  void EndReadBatch() override { --depth; }

  int depth = 0;
  int batches = 0;
  int reads_in_batch = 0;

 protected:
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool do_check) override {
    if (depth > 0) ++reads_in_batch;
    return MemoryDataSet::GetRecord(buffer, mode, do_check);
  }
};

TEST(DBGridReadBatchTest, PageReadsAreOneBatch) {
  BatchCountingDataSet data_set{{{"Title", ftString, 20}}};
  data_set.Open();
  for (int i = 0; i < 40; ++i) {
    data_set.Append();
    data_set.FieldByName("Title").SetAsString("row " + std::to_string(i));
    data_set.Post();
  }
  TDataSource source;
  source.SetDataSet(&data_set);
  TDBGrid grid{"grid"};
  grid.SetColumns({{"Title", "Title", false}});
  grid.SetDataSource(&source);
  data_set.First();
  data_set.batches = 0;

  EXPECT_EQ(grid.CellText(5, 0), "row 5");
  EXPECT_EQ(data_set.batches, 1);
  EXPECT_EQ(data_set.depth, 0);
  EXPECT_GE(data_set.reads_in_batch, 6);
  EXPECT_EQ(grid.CellText(6, 0), "row 6");  // the page is kept: no new batch
  EXPECT_EQ(data_set.batches, 1);
}

}  // namespace
}  // namespace classlib
