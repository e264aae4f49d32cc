// The choice between reading a filtered view's records for its key list and walking the index.
#include <gtest/gtest.h>

#include "dbengine/filters/key_list_choice.h"

namespace dbe::testing {
namespace {

TEST(KeyListChoiceTest, RecordsAreReadUpToTheThresholdExactly) {
  const struct {
    const char* name;
    std::int64_t in_view;
    std::int64_t slots;
    std::int64_t threshold;
    bool from_records;
  } cases[] = {
      {"one percent at one", 10000, 1000000, 1, true},
      {"just under two percent at one", 19988, 1000000, 1, false},
      {"one record over one percent", 10001, 1000000, 1, false},
      {"a few records at zero", 3, 1000000, 0, false},
      {"every record at a hundred", 1000000, 1000000, 100, true},
      {"half at fifty", 500, 1000, 50, true},
      {"half and one at fifty", 501, 1000, 50, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(KeyListFromRecords(row.in_view, row.slots, row.threshold), row.from_records);
  }
}

}  // namespace
}  // namespace dbe::testing
