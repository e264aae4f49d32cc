// ORDER BY with TOP over a single table: an index in the ORDER BY's order, or in the reverse
// order, is walked and the walk ends once the TOP rows are made. The rows must be exactly those
// of the whole sorted result, ties and NULLs included, and an ordering no index gives, or a
// grouping or DISTINCT, must still see every row.
#include <algorithm>
#include <string>
#include <vector>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

constexpr int kWalkRows = 200;

// Keys are stored out of order, so that record order, key order and tie order all differ.
std::int32_t WalkId(int row) { return (row * 37) % 201 + 1; }
std::int32_t WalkGroup(std::int32_t id) { return id % 7; }

class OrderedWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* const names[] = {"alpha", "Beta", "beta", "gamma", nullptr, "delta"};
    Rows rows;
    for (int row = 0; row < kWalkRows; ++row) {
      const std::int32_t id = WalkId(row);
      const char* name = names[id % 6];
      rows.push_back({std::to_string(id), std::to_string(WalkGroup(id)),
                      name == nullptr ? Cell() : Cell(name),
                      id % 11 == 0 ? Cell() : Cell(std::to_string((id * 13) % 50)),
                      std::to_string((id * 7) % 23)});
    }
    db_.CreateTable("w",
                    {{"id", classlib::ftInteger},
                     {"grp", classlib::ftInteger},
                     {"name", classlib::ftString, 20},
                     {"val", classlib::ftInteger},
                     {"amount", classlib::ftInteger}},
                    {{"", {1}, true},
                     {"ByGrp", {2}},
                     {"ByName", {3}},
                     {"ByValDesc", {4}, false, true},
                     {"ByGrpVal", {2, 4}}},
                    rows);
  }
  QueryDatabase db_;
};

// Every ordering and filter below, with TOP n, gives the first n rows of the same query without
// TOP, canned: its whole result built and sorted.
TEST_F(OrderedWalkTest, TopGivesTheFirstRowsOfTheSortedResult) {
  db_.request_live = false;
  struct Case {
    const char* name;
    const char* sql;
  };
  const Case cases[] = {
      {"primary backwards, filtered", "SELECT id, name FROM w WHERE grp = 3 ORDER BY id DESC"},
      {"primary forwards, filtered", "SELECT id, name FROM w WHERE grp = 3 ORDER BY id"},
      {"primary backwards", "SELECT * FROM w ORDER BY id DESC"},
      {"ties backwards", "SELECT id, grp FROM w ORDER BY grp DESC"},
      {"ties forwards", "SELECT id, grp FROM w ORDER BY grp"},
      {"leading fields of an index", "SELECT id, grp, val FROM w ORDER BY grp DESC, val DESC"},
      {"mixed directions, no index", "SELECT id, grp, val FROM w ORDER BY grp DESC, val"},
      {"strings and NULLs backwards", "SELECT id, name FROM w ORDER BY name DESC"},
      {"strings without case", "SELECT id, name FROM w ORDER BY name NOCASE"},
      {"descending index backwards", "SELECT id, val FROM w ORDER BY val"},
      {"descending index forwards", "SELECT id, val FROM w ORDER BY val DESC"},
      {"field without an index", "SELECT id, amount FROM w ORDER BY amount DESC"},
      {"computed column", "SELECT id, id * 2 AS twice FROM w ORDER BY twice DESC"},
      {"filter leaves few rows", "SELECT id FROM w WHERE grp = 6 AND val > 40 ORDER BY id DESC"},
      {"filter leaves none", "SELECT id FROM w WHERE grp = 9 ORDER BY id DESC"},
      {"row condition", "SELECT id, val FROM w WHERE val + amount > 40 ORDER BY id DESC"},
      {"filter with a sub-query condition",
       "SELECT id FROM w WHERE grp = 3 AND id IN (SELECT id FROM w WHERE val > 20) "
       "ORDER BY id DESC"},
      {"filter keeping most rows, forwards", "SELECT id, name FROM w WHERE grp <> 3 ORDER BY id"},
      {"distinct", "SELECT DISTINCT grp FROM w ORDER BY grp DESC"},
      {"grouped", "SELECT grp, COUNT(*) FROM w GROUP BY grp ORDER BY grp DESC"},
      {"grouped on a field without an index",
       "SELECT amount, COUNT(*) AS n FROM w GROUP BY amount ORDER BY amount DESC"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Rows whole = db_.Select(row.sql);
    ASSERT_FALSE(whole.empty() && std::string(row.name) != "filter leaves none");
    for (const std::size_t top : {0u, 1u, 7u, 60u, 1000u}) {
      SCOPED_TRACE(top);
      const Rows first = db_.Select(std::string(row.sql) + " TOP " + std::to_string(top));
      EXPECT_EQ(first, Rows(whole.begin(), whole.begin() + std::min(top, whole.size())));
    }
  }
}

// The newest rows of one group, read backwards along the key, are the group's largest keys.
TEST_F(OrderedWalkTest, NewestOfAGroupAreItsLargestKeys) {
  std::vector<std::int32_t> ids;
  for (int row = 0; row < kWalkRows; ++row) {
    if (WalkGroup(WalkId(row)) == 3) ids.push_back(WalkId(row));
  }
  std::ranges::sort(ids, std::greater<>());
  Rows expected;
  for (std::size_t i = 0; i < 5; ++i) expected.push_back({std::to_string(ids[i])});
  EXPECT_EQ(db_.Select("SELECT id FROM w WHERE grp = 3 ORDER BY id DESC TOP 5"), expected);
}

// The walked keys come in the order that sorting a copy without indexes gives.
TEST_F(OrderedWalkTest, WalkedOrderAgreesWithAnUnindexedCopy) {
  db_.CreateTable("u",
                  {{"id", classlib::ftInteger},
                   {"grp", classlib::ftInteger},
                   {"name", classlib::ftString, 20},
                   {"val", classlib::ftInteger},
                   {"amount", classlib::ftInteger}},
                  {}, db_.Select("SELECT * FROM w"));
  for (const std::string column : {"id DESC", "grp DESC", "val", "name DESC"}) {
    SCOPED_TRACE(column);
    const std::string name = column.substr(0, column.find(' '));
    const std::string rest = " ORDER BY " + column + " TOP 30";
    EXPECT_EQ(db_.Select("SELECT " + name + " FROM w" + rest),
              db_.Select("SELECT " + name + " FROM u" + rest));
  }
}

// Without a filter the walk takes the index's leaves a leaf at a time: TOP rows that end within
// the first leaf, past its end or several leaves on, with deleted rows among them and an empty
// table beside, are the first rows of the whole sorted result.
TEST(OrderedWalkLeavesTest, UnfilteredTopAcrossLeavesGivesTheFirstSortedRows) {
  QueryDatabase db;
  db.request_live = false;
  Rows rows;
  // 3001 is prime: the keys are 1..3000 once each, stored out of order.
  for (int row = 1; row <= 3000; ++row) {
    rows.push_back({std::to_string(row * 7919 % 3001), std::to_string(row % 13)});
  }
  const std::vector<ColumnSpec> columns = {{"k", classlib::ftInteger},
                                           {"g", classlib::ftInteger}};
  const std::vector<IndexSpec> indexes = {{"", {1}, true}, {"ByG", {2}}};
  db.CreateTable("t", columns, indexes, rows);
  db.CreateTable("e", columns, indexes, {});
  ASSERT_EQ(db.Change("DELETE FROM t WHERE k BETWEEN 2000 AND 2400 OR k > 2990"), 411);
  const char* const queries[] = {
      "SELECT k, g FROM t ORDER BY k DESC", "SELECT k, g FROM t ORDER BY k",
      "SELECT g, k FROM t ORDER BY g DESC", "SELECT g, k FROM t ORDER BY g",
      "SELECT k FROM e ORDER BY k DESC",    "SELECT g FROM e ORDER BY g",
  };
  for (const char* sql : queries) {
    SCOPED_TRACE(sql);
    const Rows whole = db.Select(sql);
    ASSERT_EQ(whole.size(), std::string(sql).find("FROM e") != std::string::npos ? 0u : 2589u);
    for (const std::size_t top : {1u, 50u, 333u, 1000u, 2589u, 5000u}) {
      SCOPED_TRACE(top);
      const Rows first = db.Select(std::string(sql) + " TOP " + std::to_string(top));
      EXPECT_EQ(first, Rows(whole.begin(), whole.begin() + std::min(top, whole.size())));
    }
  }
  EXPECT_EQ(db.Select("SELECT k FROM t ORDER BY k DESC TOP 2"), Rows({{"2990"}, {"2989"}}));
  EXPECT_EQ(db.Select("SELECT k FROM t ORDER BY k TOP 1"), Rows({{"1"}}));
}

// An ORDER BY that covers a unique index whole has one row per key: the walk stores each row as
// it meets it. One that covers only the leading fields of a unique index still has ties. Either
// way, forwards or backwards, filtered or not, TOP gives the first rows of the sorted result.
TEST(OrderedWalkUniqueTest, TopOverUniqueKeysGivesTheFirstSortedRows) {
  QueryDatabase db;
  db.request_live = false;
  Rows rows;
  for (int row = 1; row <= 1500; ++row) {
    const int k = row * 7919 % 1501;
    rows.push_back({std::to_string(k), std::to_string(k % 5), std::to_string(k * 31 % 1501)});
  }
  db.CreateTable("t", {{"k", classlib::ftInteger}, {"c", classlib::ftInteger},
                       {"d", classlib::ftInteger}},
                 {{"", {1}, true}, {"ByCK", {2, 1}, true}, {"ByD", {3}, true, true}}, rows);
  const char* const queries[] = {
      "SELECT d, k FROM t ORDER BY d DESC",
      "SELECT d, k FROM t ORDER BY d",
      "SELECT c, k FROM t ORDER BY c, k",
      "SELECT c, k FROM t ORDER BY c DESC, k DESC",
      "SELECT c, k FROM t ORDER BY c DESC",
      "SELECT c, k FROM t ORDER BY c",
      "SELECT k, d FROM t WHERE c = 2 ORDER BY d",
      "SELECT k, c FROM t WHERE d > 700 ORDER BY c DESC, k DESC",
  };
  for (const char* sql : queries) {
    SCOPED_TRACE(sql);
    const Rows whole = db.Select(sql);
    ASSERT_GE(whole.size(), 300u);
    for (const std::size_t top : {0u, 1u, 50u, 299u, 300u, 301u, 2000u}) {
      SCOPED_TRACE(top);
      const Rows first = db.Select(std::string(sql) + " TOP " + std::to_string(top));
      EXPECT_EQ(first, Rows(whole.begin(), whole.begin() + std::min(top, whole.size())));
    }
  }
}

// A statement's row limit beside TOP over unique keys: the walk gives the first rows of the
// sorted result, as many as the smaller of the two allows, forwards or backwards.
TEST(OrderedWalkLimitTest, RowLimitAndTopTakeTheSmallerCount) {
  QueryDatabase db;
  Rows rows;
  // 401 is prime: the keys are 1..400 once each, stored out of order.
  for (int row = 1; row <= 400; ++row) {
    rows.push_back({std::to_string(row * 173 % 401), std::to_string(row % 9)});
  }
  db.CreateTable("t", {{"k", classlib::ftInteger}, {"g", classlib::ftInteger}},
                 {{"", {1}, true}}, rows);
  const auto select = [&](const std::string& sql, std::int32_t max_rows) {
    TQueryStatement statement(db.directory);
    statement.RequestLive = false;
    statement.MaxRowCount = max_rows;
    statement.Prepare(sql);
    TDataCursor* cursor = nullptr;
    statement.Execute(cursor);
    return ReadRows(*cursor);
  };
  for (const std::string sql :
       {"SELECT k, g FROM t ORDER BY k DESC", "SELECT k FROM t ORDER BY k"}) {
    SCOPED_TRACE(sql);
    const Rows whole = select(sql, -1);
    ASSERT_EQ(whole.size(), 400u);
    for (const int top : {0, 5, 60}) {
      for (const int max_rows : {-1, 0, 3, 5, 40, 500}) {
        SCOPED_TRACE(std::to_string(top) + " " + std::to_string(max_rows));
        const auto expected =
            static_cast<std::ptrdiff_t>(max_rows < 0 ? top : std::min(top, max_rows));
        EXPECT_EQ(select(sql + " TOP " + std::to_string(top), max_rows),
                  Rows(whole.begin(), whole.begin() + expected));
      }
    }
  }
}

// The walk stops with its TOP rows: it reads a small part of what sorting the whole table reads.
TEST(OrderedWalkReadTest, TopBackwardsReadsOnlyTheRowsItNeeds) {
  QueryDatabase db;
  Rows rows;
  for (int i = 1; i <= 10000; ++i) rows.push_back({std::to_string(i), std::string(100, 'a')});
  db.CreateTable("big", {{"k", classlib::ftInteger}, {"s", classlib::ftString, 100}},
                 {{"", {1}, true}}, rows);
  // Statements of their own: replacing the fixture's statement would count its cleanup too.
  const auto bytes_read = [&](const std::string& sql, Rows& result) {
    TQueryStatement statement(db.directory);
    statement.RequestLive = false;
    statement.Prepare(sql);
    const std::int64_t before = BytesReadByProcess();
    TDataCursor* cursor = nullptr;
    statement.Execute(cursor);
    result = ReadRows(*cursor);
    return BytesReadByProcess() - before;
  };
  Rows all;
  const std::int64_t full = bytes_read("SELECT k, s FROM big ORDER BY k DESC", all);
  Rows top;
  const std::int64_t few = bytes_read("SELECT k, s FROM big ORDER BY k DESC TOP 5", top);
  ASSERT_EQ(all.size(), 10000u);
  EXPECT_EQ(top, Rows(all.begin(), all.begin() + 5));
  EXPECT_EQ(top.front().front(), Cell("10000"));
  EXPECT_GT(full, 10000 * 100);
  EXPECT_LT(few * 100, full);
}

}  // namespace
}  // namespace dbe::testing
