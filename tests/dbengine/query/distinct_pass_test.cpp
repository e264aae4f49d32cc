// DISTINCT over a table larger than its record cache, whose records are read in slot order past
// the cache: every distinct value once, deleted records left out, reused slots and changes the
// cache holds unwritten seen. And the duplicate test made on the source row before the result
// row is built: the same rows as the test on the built row, NULLs and outer joins included.
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

constexpr int kPassRows = 3000;
constexpr int kPassTitles = 97;

std::string PassTitleOf(int id) { return "title " + std::to_string(id % kPassTitles); }

// A fresh database whose table t holds kPassRows rows over kPassTitles titles.
std::unique_ptr<QueryDatabase> PassTitlesDatabase() {
  auto db = std::make_unique<QueryDatabase>();
  // Far fewer records than the table holds stay cached.
  db->engine.MaxDataBufferCount = 64;
  db->engine.MaxDataBufferSize = 8192;
  Rows rows;
  for (int id = 1; id <= kPassRows; ++id) {
    rows.push_back({std::to_string(id), std::to_string(id % 7), PassTitleOf(id)});
  }
  db->CreateTable("t",
                  {{"id", classlib::ftInteger},
                   {"grp", classlib::ftInteger},
                   {"title", classlib::ftString, 40}},
                  {{"", {1}, true}}, rows);
  db->request_live = false;
  return db;
}

// The rows' first cells, sorted; each must come once.
std::vector<std::string> DistinctValues(const Rows& rows) {
  std::vector<std::string> values;
  for (const auto& row : rows) values.push_back(row.at(0).value_or("<null>"));
  std::ranges::sort(values);
  EXPECT_EQ(std::ranges::adjacent_find(values), values.end());
  return values;
}

// The titles of the rows with the ids, each changed by the function (empty: left out).
std::vector<std::string> PassTitlesOf(int first, int last,
                                  const std::function<std::string(int)>& title_of) {
  std::set<std::string> titles;
  for (int id = first; id <= last; ++id) {
    const std::string title = title_of(id);
    if (!title.empty()) titles.insert(title);
  }
  return {titles.begin(), titles.end()};
}

TEST(DistinctPassTest, EveryValueOnceAsTheTableNowHoldsIt) {
  const struct {
    const char* name;
    std::function<void(QueryDatabase&)> change;
    std::vector<std::string> expected;
  } cases[] = {
      {"every record as stored", [](QueryDatabase&) {}, PassTitlesOf(1, kPassRows, PassTitleOf)},
      {"deleted records left out, their slots taken by new ones",
       [](QueryDatabase& db) {
         // Titles 0 to 9 lose every row; new rows take the freed slots with new titles.
         ASSERT_GT(db.Change("DELETE FROM t WHERE title LIKE 'title _'"), 0);
         for (int id = kPassRows + 1; id <= kPassRows + 5; ++id) {
           db.Change("INSERT INTO t (id, grp, title) VALUES (" + std::to_string(id) +
                     ", 1, 'new " + std::to_string(id) + "')");
         }
       },
       PassTitlesOf(1, kPassRows + 5,
                [](int id) {
                  if (id > kPassRows) return "new " + std::to_string(id);
                  return id % kPassTitles < 10 ? std::string() : PassTitleOf(id);
                })},
      {"a change the cache holds unwritten",
       [](QueryDatabase& db) {
         db.directory.StartTransaction(false);
         ASSERT_GT(db.Change("UPDATE t SET title = 'changed' WHERE title = 'title 5'"), 0);
       },
       PassTitlesOf(1, kPassRows,
                [](int id) { return id % kPassTitles == 5 ? std::string("changed") : PassTitleOf(id); })},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<QueryDatabase> db = PassTitlesDatabase();
    row.change(*db);
    EXPECT_EQ(DistinctValues(db->Select("SELECT DISTINCT title FROM t")), row.expected);
    if (db->directory.InTransaction) db->directory.RollbackTransaction(false);
  }
}

TEST(DistinctPassTest, DuplicatesKnownFromTheSourceRowAsFromTheResultRow) {
  QueryDatabase db;
  db.request_live = false;
  db.CreateTable("p",
                 {{"id", classlib::ftInteger},
                  {"kind", classlib::ftString, 8},
                  {"amount", classlib::ftInteger}},
                 {{"", {1}, true}},
                 {{"1", "a", "1"},
                  {"2", Cell(), "1"},
                  {"3", "a", Cell()},
                  {"4", "b", "2"},
                  {"5", Cell(), "1"},
                  {"6", "a", "1"},
                  {"7", "b", Cell()}});
  db.CreateTable("q", {{"amount", classlib::ftInteger}, {"label", classlib::ftString, 8}}, {},
                 {{"1", "one"}, {"1", "uno"}});
  const struct {
    const char* name;
    const char* sql;
    Rows expected;  // sorted
  } cases[] = {
      {"two columns with NULLs", "SELECT DISTINCT kind, amount FROM p",
       {{Cell(), "1"}, {"a", Cell()}, {"a", "1"}, {"b", Cell()}, {"b", "2"}}},
      {"a computed column", "SELECT DISTINCT amount * 2 AS twice FROM p",
       {{Cell()}, {"2"}, {"4"}}},
      {"an outer join's missing rows",
       "SELECT DISTINCT p.kind, q.label FROM p LEFT OUTER JOIN q ON p.amount = q.amount",
       {{Cell(), "one"},
        {Cell(), "uno"},
        {"a", Cell()},
        {"a", "one"},
        {"a", "uno"},
        {"b", Cell()}}},
      {"one field twice", "SELECT DISTINCT kind, kind AS again FROM p",
       {{Cell(), Cell()}, {"a", "a"}, {"b", "b"}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Rows rows = db.Select(row.sql);
    std::ranges::sort(rows);
    EXPECT_EQ(rows, row.expected);
  }
}

}  // namespace
}  // namespace dbe::testing
