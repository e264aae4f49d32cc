// A record-callback filter's answer can change with nothing written to the table: every read of
// the cursor asks it again, exclusive or shared, along an index or in natural order.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "filter_fixture.h"

namespace dbe::testing {
namespace {

// Shared by the tests and the callback, which ignores its arguments; flipping it changes the
// filter's answer without a write to the table.
bool pass_all = true;

bool PassAll(void*, std::int32_t, const std::uint8_t*, std::int32_t) { return pass_all; }

struct Case {
  const char* name;
  bool exclusive;
  std::int32_t index_number;
};

constexpr Case kCases[] = {
    {"exclusive, primary index", true, 0},
    {"shared, primary index", false, 0},
    {"exclusive, natural order", true, TDataCursor::kNoIndex},
    {"shared, natural order", false, TDataCursor::kNoIndex},
};

class CallbackFilterRefreshTest : public ::testing::Test {
 protected:
  // A test can end while the flag is false, so it is reset here for whichever test runs next.
  void TearDown() override { pass_all = true; }
};

TEST_F(CallbackFilterRefreshTest, EveryReadAsksTheCallbackAgain) {
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.name);
    // A new table for each case, so no filter or cursor position carries over from the one before.
    ClipTable table(3, row.exclusive);
    TDataCursor& cursor = table.cursor;
    cursor.SetIndexNumber(row.index_number);
    TCursorFilters& filters = TCursorFilters::Of(cursor);
    pass_all = true;
    // Adding a filter does not switch it on, as the check right after shows; only ActivateFilter
    // does.
    TFilter& filter = filters.AddFilter(nullptr, "", nullptr, &PassAll, true, true, false, false);
    EXPECT_FALSE(cursor.HasActiveCallbackFilter());
    filters.ActivateFilter(&filter);
    EXPECT_TRUE(cursor.HasActiveCallbackFilter());
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
    cursor.SetToBegin();
    EXPECT_EQ(cursor.GetNextRecord(record), 0);
    EXPECT_EQ(cursor.GetRecordCount(), 3);

    // Only the flag changes here. An answer remembered from the first pass would still yield a
    // record and a count of 3.
    pass_all = false;
    cursor.SetToBegin();
    EXPECT_EQ(cursor.GetNextRecord(record), LEDRA_EOF);
    EXPECT_EQ(cursor.GetRecordCount(), 0);

    // The way back matters too: rows once rejected must return when the callback accepts them
    // again.
    pass_all = true;
    cursor.SetToBegin();
    EXPECT_EQ(cursor.GetNextRecord(record), 0);
    EXPECT_EQ(cursor.GetRecordCount(), 3);

    filters.DeactivateFilter(&filter);
    EXPECT_FALSE(cursor.HasActiveCallbackFilter());
  }
}

// The read lock on its own refreshes the view, with no move of the cursor.
TEST_F(CallbackFilterRefreshTest, TheReadLockRefreshesTheView) {
  for (const bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    ClipTable table(3, exclusive);
    TDataCursor& cursor = table.cursor;
    TCursorFilters& filters = TCursorFilters::Of(cursor);
    pass_all = true;
    filters.ActivateFilter(
        &filters.AddFilter(nullptr, "", nullptr, &PassAll, true, true, false, false));
    // Counting before the flag flips makes sure a view of 3 rows exists, which the lock then has
    // to renew.
    EXPECT_EQ(filters.FilteredCount(), 3);
    pass_all = false;
    // No read or move comes between the flip and the second count, so the change to 0 can only
    // come from the lock pair.
    cursor.ReadLockTable();
    cursor.ReadUnlockTable();
    EXPECT_EQ(filters.FilteredCount(), 0);
  }
}

}  // namespace
}  // namespace dbe::testing
