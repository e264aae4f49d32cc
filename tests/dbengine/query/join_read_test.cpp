// Joins read their inner table's filtered rows straight from its view: the rows must be those
// of a nested loop over the same data, in the inner table's index order for each outer row,
// whether the inner view is small (keys sorted from its records) or large (an index walk), with
// NULL join keys matching each other as the engine's equality has them.
#include <algorithm>
#include <functional>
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
Cell JoinKeyCell(std::optional<int> key) {
  return key ? Cell(std::to_string(*key)) : Cell();
}

struct JoinGroup {
  std::optional<int> gid;
  std::string gname;
};

// The rows of the group table as stored: groups 20 and 21 have no clips; the NULL group stands
// for the clips without one.
std::vector<JoinGroup> JoinGroups() {
  std::vector<JoinGroup> groups;
  for (int gid = kJoinGroups + 1; gid >= 0; --gid) {
    groups.push_back({gid, "group " + std::to_string(gid)});
  }
  groups.push_back({std::nullopt, "no group"});
  return groups;
}

class JoinReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.request_live = false;
    Rows clips;
    for (int row = 0; row < kJoinClips; ++row) {
      const int id = ClipIdAt(row);
      clips.push_back(
          {std::to_string(id), JoinKeyCell(ClipGroup(id)), std::to_string(ClipHalf(id))});
      ids_.push_back(id);
    }
    std::ranges::sort(ids_);
    db_.CreateTable("c", {{"id", classlib::ftInteger}, {"grp", classlib::ftInteger},
                          {"half", classlib::ftInteger}},
                    {{"", {1}, true}, {"ByGrp", {2}}, {"ByHalf", {3}}}, clips);
    Rows groups;
    for (const JoinGroup& group : JoinGroups()) {
      groups.push_back({JoinKeyCell(group.gid), group.gname});
    }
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

  // The (id, gname) rows of a nested loop over the groups (as stored) and the clips (id
  // order) that pass, with a row of NULLs for a group without one when outer is set.
  Rows NestedLoop(const std::function<bool(std::optional<int> gid, int id)>& passes,
                  bool outer) const {
    Rows rows;
    for (const auto& [gid, gname] : JoinGroups()) {
      const std::size_t before = rows.size();
      for (int id : ids_) {
        if (passes(gid, id)) rows.push_back({std::to_string(id), gname});
      }
      if (outer && rows.size() == before) rows.push_back({Cell(), gname});
    }
    std::ranges::sort(rows);
    return rows;
  }

  Rows SortedSelect(const std::string& sql) {
    Rows rows = db_.Select(sql);
    std::ranges::sort(rows);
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

// Every outer row meets its inner rows, also where the inner filter changes with every outer
// row while the inner table keeps a filter of its own; outer joins keep a row of NULLs for the
// groups whose inner view is empty.
TEST_F(JoinReadTest, EveryOuterRowMeetsItsInnerRows) {
  const auto same_group = [](std::optional<int> gid, int id) { return ClipGroup(id) == gid; };
  const auto odd_in_group = [](std::optional<int> gid, int id) {
    return ClipGroup(id) == gid && ClipHalf(id) == 1;
  };
  struct Case {
    const char* name;
    const char* sql;
    std::function<bool(std::optional<int>, int)> passes;
    bool outer;
  };
  const Case cases[] = {
      {"inner join", "SELECT c.id, g.gname FROM g INNER JOIN c ON c.grp = g.gid NOJOINOPTIMIZE",
       same_group, false},
      {"left join", "SELECT c.id, g.gname FROM g LEFT OUTER JOIN c ON c.grp = g.gid", same_group,
       true},
      {"inner join, inner filter of its own",
       "SELECT c.id, g.gname FROM g INNER JOIN c ON c.grp = g.gid WHERE c.half = 1 "
       "NOJOINOPTIMIZE",
       odd_in_group, false},
      {"left join, condition of its own in ON",
       "SELECT c.id, g.gname FROM g LEFT OUTER JOIN c ON c.grp = g.gid AND c.half = 1",
       odd_in_group, true},
      {"right join", "SELECT c.id, g.gname FROM c RIGHT OUTER JOIN g ON c.grp = g.gid",
       same_group, true},
      {"right join, condition of its own in ON",
       "SELECT c.id, g.gname FROM c RIGHT OUTER JOIN g ON c.grp = g.gid AND c.half = 1",
       odd_in_group, true},
      {"no inner row for any outer row",
       "SELECT c.id, g.gname FROM g INNER JOIN c ON c.grp = g.gid WHERE c.id < 0 "
       "NOJOINOPTIMIZE",
       [](std::optional<int>, int) { return false; }, false},
      {"left join without any inner row",
       "SELECT c.id, g.gname FROM g LEFT OUTER JOIN c ON c.grp = g.gid AND c.id < 0",
       [](std::optional<int>, int) { return false; }, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SortedSelect(row.sql), NestedLoop(row.passes, row.outer));
  }
}

// A row limit ends the walk wherever it falls, inside an outer row's inner rows or at their
// end: the rows are the first of the unlimited result. A per-row condition (a sub-query) is
// tested on every inner row of the walk.
TEST_F(JoinReadTest, TopTakesTheFirstRowsOfTheJoin) {
  const std::string join = "SELECT c.id, g.gname FROM g INNER JOIN c ON c.grp = g.gid";
  const Rows all = db_.Select(join + " NOJOINOPTIMIZE");
  ASSERT_EQ(SortedSelect(join + " NOJOINOPTIMIZE"), NestedLoop([](std::optional<int> gid, int id) {
              return ClipGroup(id) == gid;
            }, false));
  const std::size_t first_group = static_cast<std::size_t>(
      std::ranges::count(all, all.front()[1], [](const std::vector<Cell>& row) { return row[1]; }));
  const struct {
    const char* name;
    std::size_t top;
  } cases[] = {{"the first row", 1},
               {"inside the first outer row's rows", first_group / 2},
               {"the first outer row's rows", first_group},
               {"one row into the next outer row", first_group + 1},
               {"all but one", all.size() - 1},
               {"more than there are", all.size() + 5}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const Rows expected(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min(row.top, all.size())));
    EXPECT_EQ(db_.Select(join + " TOP " + std::to_string(row.top) + " NOJOINOPTIMIZE"), expected);
  }
  EXPECT_EQ(SortedSelect("SELECT c.id, g.gname FROM g INNER JOIN c ON c.grp = g.gid "
                         "WHERE c.id IN (SELECT id FROM c WHERE half = 1) NOJOINOPTIMIZE"),
            NestedLoop([](std::optional<int> gid,
                          int id) { return ClipGroup(id) == gid && ClipHalf(id) == 1; },
                       false));
}

// A small inner view scattered over a table much larger than the cache: each of its records is
// read from the file once, not once for the view's key order and again for the row.
TEST(JoinReadOnceTest, SmallInnerViewReadsEachRecordOnce) {
  constexpr int kRows = 4000;
  constexpr int kGroups = 20;
  constexpr int kTextSize = 250;
  QueryDatabase db;
  Rows clips;
  for (int id = 1; id <= kRows; ++id) {
    clips.push_back({std::to_string(id), std::to_string(id % kGroups), std::string(kTextSize, 'x')});
  }
  db.CreateTable("c", {{"id", classlib::ftInteger}, {"grp", classlib::ftInteger},
                       {"body", classlib::ftString, kTextSize}},
                 {{"", {1}, true}, {"ByGrp", {2}}}, clips);
  db.CreateTable("g", {{"gid", classlib::ftInteger}, {"gname", classlib::ftString, 20}},
                 {{"", {1}, true}}, {{"7", "seven"}, {"8", "eight"}});
  TQueryStatement statement(db.directory);
  statement.RequestLive = false;
  statement.Prepare("SELECT c.id, g.gname FROM c INNER JOIN g ON c.grp = g.gid WHERE g.gid = 7");
  const std::int64_t before = BytesReadByProcess();
  TDataCursor* cursor = nullptr;
  statement.Execute(cursor);
  const std::int64_t read = BytesReadByProcess() - before;
  const Rows rows = ReadRows(*cursor);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows / kGroups));
  EXPECT_EQ(rows.front(), (std::vector<Cell>{"7", "seven"}));
  // The inner records' text alone; reading them twice takes more than twice this.
  const std::int64_t inner_bytes = std::int64_t{kRows / kGroups} * kTextSize;
  EXPECT_GE(read, inner_bytes);
  EXPECT_LT(read, inner_bytes * 2);
}

}  // namespace
}  // namespace dbe::testing
