// ORDER BY with TOP where no index gives the order: only the TOP rows are kept while the rows
// are made. They must be exactly the first rows of the whole sorted result, in its order, with
// ties (rows of equal ORDER BY keys) decided as the whole sort decides them.
#include <algorithm>
#include <string>
#include <vector>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

constexpr int kTopSortRows = 150;

class TopSortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Few distinct values per column, so every ordering has long runs of ties; the id shows
    // which of the tied rows were taken.
    const char* const names[] = {"kiwi", "Apple", "apple", nullptr, "fig", "APPLE"};
    Rows rows;
    for (int row = 0; row < kTopSortRows; ++row) {
      const int id = (row * 53) % kTopSortRows + 1;
      const char* name = names[id % 6];
      rows.push_back({std::to_string(id), std::to_string(id % 4),
                      name == nullptr ? Cell() : Cell(name),
                      id % 9 == 0 ? Cell() : Cell(std::to_string((id * 7) % 5)),
                      std::to_string(static_cast<double>(id % 3) / 2)});
    }
    // The only index is on id, which no case below orders by.
    db_.CreateTable("s",
                    {{"id", classlib::ftInteger},
                     {"band", classlib::ftInteger},
                     {"name", classlib::ftString, 12},
                     {"score", classlib::ftInteger},
                     {"weight", classlib::ftFloat}},
                    {{"", {1}, true}}, rows);
    // The same rows where an index gives the order of the reversal test, walked either way.
    db_.CreateTable("si",
                    {{"id", classlib::ftInteger},
                     {"band", classlib::ftInteger},
                     {"name", classlib::ftString, 12},
                     {"score", classlib::ftInteger},
                     {"weight", classlib::ftFloat}},
                    {{"", {1}, true}, {"ByBandScore", {2, 4}}}, rows);
    // Two notes per band: every joined row has a tie.
    Rows notes;
    for (int band = 0; band < 10; ++band) {
      notes.push_back({std::to_string(band % 5), "note " + std::to_string(band)});
    }
    db_.CreateTable("n", {{"band", classlib::ftInteger}, {"body", classlib::ftMemo}}, {}, notes);
    db_.request_live = false;
  }
  QueryDatabase db_;
};

TEST_F(TopSortTest, TopGivesTheFirstRowsOfTheWholeSort) {
  struct Case {
    const char* name;
    const char* sql;
  };
  const Case cases[] = {
      {"ties ascending", "SELECT id, band FROM s ORDER BY band"},
      {"ties descending", "SELECT id, band FROM s ORDER BY band DESC"},
      {"two keys descending", "SELECT id, band, score FROM s ORDER BY band DESC, score DESC"},
      {"mixed directions", "SELECT id, band, score FROM s ORDER BY score, band DESC"},
      {"NULLs first", "SELECT id, score FROM s ORDER BY score"},
      {"NULLs last", "SELECT id, score FROM s ORDER BY score DESC"},
      {"strings and NULLs", "SELECT id, name FROM s ORDER BY name"},
      {"strings without case", "SELECT id, name FROM s ORDER BY name NOCASE"},
      {"strings without case descending", "SELECT id, name FROM s ORDER BY name DESC NOCASE"},
      {"floats", "SELECT id, weight FROM s ORDER BY weight DESC"},
      {"computed key", "SELECT id, band * 2 + score AS mix FROM s ORDER BY mix"},
      {"column number", "SELECT id, band FROM s ORDER BY 2 DESC"},
      {"key not first", "SELECT name, id, score FROM s ORDER BY score, name"},
      {"filtered", "SELECT id, band FROM s WHERE score > 1 ORDER BY band DESC"},
      {"filtered to nothing", "SELECT id, band FROM s WHERE score > 100 ORDER BY band"},
      {"distinct", "SELECT DISTINCT band, score FROM s ORDER BY score DESC"},
      {"grouped", "SELECT band, COUNT(*) AS c FROM s GROUP BY band ORDER BY c"},
      {"grouped with HAVING",
       "SELECT score, COUNT(*) AS c FROM s GROUP BY score HAVING COUNT(*) > 10 ORDER BY c DESC"},
      {"join", "SELECT s.id, n.band AS nb FROM s INNER JOIN n ON s.band = n.band ORDER BY nb DESC"},
      {"memo column",
       "SELECT s.id, s.band AS sb, n.body FROM s INNER JOIN n ON s.band = n.band ORDER BY sb"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Rows whole = db_.Select(row.sql);
    ASSERT_TRUE(!whole.empty() || std::string(row.name) == "filtered to nothing");
    for (const std::size_t top : {0u, 1u, 13u, 37u, 150u, 5000u}) {
      SCOPED_TRACE(top);
      const Rows first = db_.Select(std::string(row.sql) + " TOP " + std::to_string(top));
      EXPECT_EQ(first, Rows(whole.begin(), whole.begin() + std::min(top, whole.size())));
    }
  }
}

// Ties take the rows in the order they were made, or the reverse when every item descends; so
// the TOP of a descending order is the tail of the ascending one, backwards, whether the rows
// are sorted or an index gives their order.
TEST_F(TopSortTest, DescendingTopIsTheAscendingTailReversed) {
  for (const std::string table : {"s", "si"}) {
    SCOPED_TRACE(table);
    const std::string select = "SELECT id, band, score FROM " + table + " WHERE id > 3";
    const Rows ascending = db_.Select(select + " ORDER BY band, score");
    ASSERT_EQ(ascending.size(), static_cast<std::size_t>(kTopSortRows - 3));
    for (const std::size_t top : {1u, 10u, 38u, 75u}) {
      SCOPED_TRACE(top);
      Rows tail(ascending.end() - static_cast<std::ptrdiff_t>(top), ascending.end());
      std::ranges::reverse(tail);
      EXPECT_EQ(db_.Select(select + " ORDER BY band DESC, score DESC TOP " + std::to_string(top)),
                tail);
    }
  }
}

// A statement run again gives the same rows: nothing of the last run's choice stays behind.
TEST_F(TopSortTest, RunAgainGivesTheSameRows) {
  const std::string sql = "SELECT id, band FROM s ORDER BY band DESC TOP 9";
  TQueryStatement statement(db_.directory);
  statement.RequestLive = false;
  statement.Prepare(sql);
  TDataCursor* cursor = nullptr;
  statement.Execute(cursor);
  const Rows first = ReadRows(*cursor);
  statement.Execute(cursor);
  EXPECT_EQ(ReadRows(*cursor), first);
  EXPECT_EQ(first, db_.Select(sql));
  EXPECT_EQ(first.size(), 9u);
}

}  // namespace
}  // namespace dbe::testing
