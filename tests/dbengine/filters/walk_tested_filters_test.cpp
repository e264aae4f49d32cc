// Filters tested on the records a walk meets instead of built whole first: over a table with
// deleted records, the walk gives the same records in the same order as with every bitmap
// built, whether it stops early, runs to the end, or passes its test limit and builds the
// bitmaps on the way; navigation afterwards shows the whole view.
#include <gtest/gtest.h>

#include <limits>

#include "dbengine/core/cursor/cursor_read_scope.h"
#include "filter_fixture.h"

namespace dbe::testing {
namespace {

class WalkTestedFiltersTest : public OwnTableTest {
 protected:
  WalkTestedFiltersTest() {
    for (std::int32_t id = 3; id <= static_cast<std::int32_t>(rows_.size()); id += 7) {
      std::vector<std::uint8_t> record = LocateById(cursor_, id, false);
      cursor_.DeleteRecord(record, false);
    }
  }
  void TearDown() override {
    Filters().DeferKeyList = false;
    Filters().TestWhileWalking = false;
    Filters().WalkTestLimit = 0;
    OwnTableTest::TearDown();
  }

  // The ids of the first limit records of the walk over the filters, each its own conjunct.
  std::vector<std::int32_t> WalkOver(const std::vector<const char*>& filters, bool tested,
                                     std::int32_t index, bool backward, std::size_t limit) {
    Filters().DropFilter(nullptr);
    Filters().DeferKeyList = true;
    Filters().TestWhileWalking = tested;
    for (const char* text : filters) AddActive(text);
    std::vector<std::int32_t> ids;
    const TReadScope read(cursor_);
    Filters().WalkInIndexOrder(index, backward, [&](std::span<const std::uint8_t> record) {
      ids.push_back(clip_rows::IdOf(cursor_, record));
      return ids.size() < limit;
    });
    return ids;
  }
};

TEST_F(WalkTestedFiltersTest, GiveTheRecordsOfTheBuiltBitmaps) {
  const std::vector<std::vector<const char*>> cases = {
      {"(ParentId = 4) OR (IsFavorite = true AND NOT (ParentId = 7 OR ParentId = 8))"},
      {"(ParentId = 4) OR (NOT (ParentId = 7 OR ParentId = 8) AND (Index >= 40))"},
      {"Title LIKE '%a%'", "NOT (ParentId = 2)"},
      {"ParentId < 9", "Rating <> 3"},
      {"IsFavorite = true"},
      {"ParentId = 5"},
  };
  constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  for (const auto& filters : cases) {
    for (const std::int32_t index : {0, clip_rows::kByParent, clip_rows::kBySizeDescending}) {
      for (const bool backward : {false, true}) {
        for (const std::int32_t test_limit : {1, 5, 0}) {
          for (const std::size_t stop : {std::size_t{1}, std::size_t{4}, kAll}) {
            SCOPED_TRACE(std::string(filters.front()) + " over index " + std::to_string(index) +
                         (backward ? " backwards" : "") + ", test limit " +
                         std::to_string(test_limit) + ", stop " + std::to_string(stop));
            const std::vector<std::int32_t> built = WalkOver(filters, false, index, backward, stop);
            Filters().WalkTestLimit = test_limit;
            EXPECT_EQ(WalkOver(filters, true, index, backward, stop), built);
            if (stop == kAll) {
              EXPECT_FALSE(built.empty());
            }
            // Navigation builds what the walk left untested.
            cursor_.SetIndexNumber(index);
            const std::vector<std::int32_t> shown = Shown();
            EXPECT_EQ(static_cast<std::int32_t>(shown.size()), cursor_.GetRecordCount());
            if (stop == kAll) {
              EXPECT_EQ(backward ? std::vector<std::int32_t>(shown.rbegin(), shown.rend()) : shown,
                        built);
            }
            cursor_.SetIndexNumber(0);
          }
        }
      }
    }
  }
}

// Only filters that read records wait for the walk: one that indexes answer alone is built.
TEST_F(WalkTestedFiltersTest, OnlyFiltersThatReadRecordsWait) {
  struct Case {
    const char* filter;
    bool reads;
  };
  const Case cases[] = {{"ParentId = 4", false},
                        {"ParentId >= 3 AND Index < 50", false},
                        {"ParentId = 4 OR ParentId = 6", false},
                        {"NOT (ParentId = 4)", true},
                        {"IsFavorite = true", true},
                        {"Title LIKE 'a%'", false},
                        {"Title LIKE '%a%'", true},
                        {"ParentId = 4 OR IsFavorite = true", true}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.filter);
    EXPECT_EQ(AddActive(row.filter).ReadsRecords(), row.reads);
    Filters().DropFilter(nullptr);
  }
}

}  // namespace
}  // namespace dbe::testing
