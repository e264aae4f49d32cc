// COUNT(*) per group of one indexed column, which the index's runs of equal keys answer:
// every group and its count against the rows themselves (NULLs one group, deleted rows left
// out, runs across several index pages), with HAVING, TOP and a WHERE that makes the rows scan.
#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

constexpr int kGroupRows = 1500;

// Group of row id: seven groups, every eleventh row NULL.
std::optional<int> GroupOf(int id) {
  if (id % 11 == 0) return std::nullopt;
  return (id * 5) % 7 - 3;
}

class GroupCountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.request_live = false;
    Rows rows;
    for (int id = 1; id <= kGroupRows; ++id) {
      const std::optional<int> group = GroupOf(id);
      rows.push_back({std::to_string(id),
                      group ? Cell(std::to_string(*group)) : Cell(), "n" + std::to_string(id)});
    }
    db_.CreateTable("clips",
                    {{"id", classlib::ftInteger}, {"grp", classlib::ftInteger},
                     {"name", classlib::ftString, 20}},
                    {{"", {1}, true}, {"ByGroup", {2}}}, rows);
    // Deleted rows stay in no index and in no count.
    ASSERT_EQ(db_.Change("DELETE FROM clips WHERE id <= 40"), 40);
  }

  // Group text (NULL as nullopt) -> count, from the rows left.
  static std::map<Cell, int> ExpectedCounts() {
    std::map<Cell, int> counts;
    for (int id = 41; id <= kGroupRows; ++id) {
      const std::optional<int> group = GroupOf(id);
      ++counts[group ? Cell(std::to_string(*group)) : Cell()];
    }
    return counts;
  }

  static Rows Sorted(Rows rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  QueryDatabase db_;
};

TEST_F(GroupCountTest, CountsEveryGroupAsTheRowsDo) {
  struct Case {
    const char* name;
    const char* sql;
    int min_count;  // HAVING COUNT(*) > this
    bool count_first;
  };
  const Case cases[] = {
      {"group then count", "SELECT grp, COUNT(*) FROM clips GROUP BY grp", -1, false},
      {"count then group", "SELECT COUNT(*) AS n, grp FROM clips GROUP BY grp", -1, true},
      {"having", "SELECT grp, COUNT(*) FROM clips GROUP BY grp HAVING COUNT(*) > 150", 150,
       false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Rows expected;
    for (const auto& [group, count] : ExpectedCounts()) {
      if (count <= row.min_count) continue;
      const Cell count_text = std::to_string(count);
      expected.push_back(row.count_first ? std::vector<Cell>{count_text, group}
                                         : std::vector<Cell>{group, count_text});
    }
    ASSERT_GT(expected.size(), 2U);
    EXPECT_EQ(Sorted(db_.Select(row.sql)), Sorted(expected));
  }
}

TEST_F(GroupCountTest, IndexAnswerMatchesTheScannedAnswer) {
  // A WHERE that every row passes sends the same grouping through the rows.
  const Rows scanned = db_.Select("SELECT grp, COUNT(*) FROM clips WHERE id > 0 GROUP BY grp");
  EXPECT_EQ(db_.Select("SELECT grp, COUNT(*) FROM clips GROUP BY grp"), scanned);
  EXPECT_EQ(db_.Select("SELECT grp, COUNT(*) FROM clips GROUP BY grp TOP 3"),
            Rows(scanned.begin(), scanned.begin() + 3));
}

}  // namespace
}  // namespace dbe::testing
