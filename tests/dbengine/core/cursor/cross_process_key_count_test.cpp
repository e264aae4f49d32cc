// The other process appends and deletes rows while this one keeps the index pages cached and
// their key totals known: after a refresh, the count of every index order is the table's.
#include <gtest/gtest.h>

#include <string>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "disk_directory_fixture.h"
#include "helper_process.h"
#include "write_test_table.h"

namespace dbe {
namespace {

namespace wt = write_test;

std::string RowName(int i) { return "row" + std::to_string(1000 + i); }

class CrossProcessKeyCountTest : public DiskDirectoryTest {
 protected:
  CrossProcessKeyCountTest() {
    wt::CreateTable(directory_);
    cursor_.Open(wt::kTableName, false);
    // Enough rows that both indexes' roots are inner pages (1024-byte pages).
    for (int i = 0; i < kRows; ++i) wt::Append(cursor_, RowName(i), {i % 5, "text"});
  }
  std::int32_t CountIn(std::int32_t index_number) {
    cursor_.SetIndexNumber(index_number);
    cursor_.Refresh();
    return cursor_.GetRecordCount();
  }

  static constexpr int kRows = 300;
  TDataCursor cursor_{directory_};
};

TEST_F(CrossProcessKeyCountTest, EveryIndexCountsTheOtherProcesssChanges) {
  testing_support::HelperProcess helper;
  ASSERT_EQ(helper.Ask("wdir " + directory_.GetPath() + "/"), "ok");
  ASSERT_EQ(helper.Ask("wopen 0"), "ok");
  const struct {
    const char* name;
    std::string command;
    std::int32_t count;
  } steps[] = {
      {"as made", "", kRows},
      {"one appended", "wappend " + RowName(kRows) + " 2 added", kRows + 1},
      {"one appended after the last rank", "wappend " + RowName(kRows + 1) + " 9 added",
       kRows + 2},
      {"one deleted", "wdelete " + RowName(7), kRows + 1},
      {"the first deleted", "wdelete " + RowName(0), kRows},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (!step.command.empty()) {
      ASSERT_EQ(helper.Ask(step.command), "ok");
    }
    for (const std::int32_t index_number : {0, wt::kByRank}) {
      SCOPED_TRACE(index_number);
      EXPECT_EQ(CountIn(index_number), step.count);
      cursor_.SetToEnd();
      EXPECT_EQ(cursor_.GetPriorRecord(), 0);
      EXPECT_EQ(cursor_.GetRecordNumber(), step.count);
    }
  }
  helper.Quit();
}

}  // namespace
}  // namespace dbe
