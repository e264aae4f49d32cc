// Joins read their inner table's filtered rows straight from its view: the rows must be those
// of a nested loop over the same data, in the inner table's index order for each outer row,
// whether the inner view is small (keys sorted from its records) or large (an index walk), with
// NULL join keys matching each other as the engine's equality has them.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

constexpr int kJoinClips = 200;
constexpr int kJoinGroups = 20;

// Ids are stored out of order, so that record order and key order differ.
int ClipIdAt(int row) { return (row * 37) % 211 + 1; }
std::optional<int> ClipGroup(int id) {
  if (id % 13 == 0) return std::nullopt;
  return id % kJoinGroups;
}
int ClipHalf(int id) { return id % 2; }

class JoinReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.request_live = false;
    Rows clips;
    for (int row = 0; row < kJoinClips; ++row) {
      const int id = ClipIdAt(row);
      const std::optional<int> group = ClipGroup(id);
      clips.push_back({std::to_string(id), group ? Cell(std::to_string(*group)) : Cell(),
                       std::to_string(ClipHalf(id))});
      ids_.push_back(id);
    }
    std::ranges::sort(ids_);
    db_.CreateTable("c", {{"id", classlib::ftInteger}, {"grp", classlib::ftInteger},
                          {"half", classlib::ftInteger}},
                    {{"", {1}, true}, {"ByGrp", {2}}, {"ByHalf", {3}}}, clips);
    Rows groups;
    // Groups 20 and 21 have no clips; the NULL group stands for the clips without one.
    for (int gid = kJoinGroups + 1; gid >= 0; --gid) {
      groups.push_back({std::to_string(gid), "group " + std::to_string(gid)});
    }
    groups.push_back({Cell(), "no group"});
    db_.CreateTable("g", {{"gid", classlib::ftInteger}, {"gname", classlib::ftString, 20}},
                    {{"ByGid", {1}}}, groups);
  }

  // The clips (id order) whose column value equals the group's, NULL matching NULL.
  Rows Expected(std::optional<int> gid, const std::string& gname, bool by_half) const {
    Rows rows;
    for (int id : ids_) {
      const std::optional<int> value = by_half ? std::optional<int>(ClipHalf(id)) : ClipGroup(id);
      if (value == gid) rows.push_back({std::to_string(id), gname});
    }
    return rows;
  }

  QueryDatabase db_;
  std::vector<int> ids_;
};

TEST_F(JoinReadTest, OneOuterRowGivesTheInnerRowsInIndexOrder) {
  struct Case {
    const char* name;
    const char* sql;
    std::optional<int> gid;
    const char* gname;
    bool by_half;
  };
  const Case cases[] = {
      {"small inner view", "SELECT c.id, g.gname FROM g INNER JOIN c ON c.grp = g.gid WHERE g.gid = 3",
       3, "group 3", false},
      {"large inner view",
       "SELECT c.id, g.gname FROM g INNER JOIN c ON c.half = g.gid WHERE g.gid = 1", 1, "group 1",
       true},
      {"NULL join key",
       "SELECT c.id, g.gname FROM g INNER JOIN c ON c.grp = g.gid WHERE g.gid IS NULL",
       std::nullopt, "no group", false},
      {"no inner rows",
       "SELECT c.id, g.gname FROM g INNER JOIN c ON c.grp = g.gid WHERE g.gid = 21", 21,
       "group 21", false},
      {"inner filter of its own",
       "SELECT c.id, g.gname FROM g, c WHERE c.grp = g.gid AND g.gid = 5 AND c.id > 0", 5,
       "group 5", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(db_.Select(row.sql), Expected(row.gid, row.gname, row.by_half));
  }
}

TEST_F(JoinReadTest, EveryOuterRowMeetsItsInnerRows) {
  Rows expected;
  for (int gid = 0; gid <= kJoinGroups + 1; ++gid) {
    Rows part = Expected(gid, "group " + std::to_string(gid), false);
    expected.insert(expected.end(), part.begin(), part.end());
  }
  Rows nulls = Expected(std::nullopt, "no group", false);
  expected.insert(expected.end(), nulls.begin(), nulls.end());
  Rows inner = db_.Select(
      "SELECT c.id, g.gname FROM g INNER JOIN c ON c.grp = g.gid NOJOINOPTIMIZE");
  std::ranges::sort(inner);
  std::ranges::sort(expected);
  EXPECT_EQ(inner, expected);
  // The groups without clips keep one row of NULLs each in a LEFT join.
  expected.push_back({Cell(), "group 20"});
  expected.push_back({Cell(), "group 21"});
  std::ranges::sort(expected);
  Rows outer = db_.Select("SELECT c.id, g.gname FROM g LEFT OUTER JOIN c ON c.grp = g.gid");
  std::ranges::sort(outer);
  EXPECT_EQ(outer, expected);
}

}  // namespace
}  // namespace dbe::testing
