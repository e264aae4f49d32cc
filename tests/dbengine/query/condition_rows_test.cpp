// A condition selects the rows for which the select list computes it true: CASE, COALESCE and
// NULLIF in WHERE, UPDATE and join conditions, LIKE with an escape, and a plain grouped column
// in HAVING.
#include <algorithm>
#include <string>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

// Runs SQL texts against small tables and compares the rows with those written beside each text.
// The fixture builds t, a and b anew for each test, so a test may change them; p and g come from
// the tests that use them. Values are given as text and NULL as std::nullopt.
struct RowsCase {
  const char* sql;
  Rows expected;
};

// Compared as multisets.
void ExpectRows(QueryDatabase& db, const RowsCase& row) {
  SCOPED_TRACE(row.sql);
  Rows rows = db.Select(row.sql);
  // A copy, as the case is const and sorting works in place. Sorting drops the order but keeps
  // duplicates, so a row returned twice does not match one expected once.
  Rows expected = row.expected;
  std::ranges::sort(rows);
  std::ranges::sort(expected);
  EXPECT_EQ(rows, expected);
}

class ConditionRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.CreateTable("t", {{"id", classlib::ftInteger}, {"sm", classlib::ftSmallint}},
                    {{"", {1}, true}}, {{"1", "5"}, {"2", "7"}});
    // All rows of a and b hold k = 1, so a.k = b.k lets all four pairs through and the rest of the
    // condition decides.
    db_.CreateTable("a",
                    {{"id", classlib::ftInteger}, {"k", classlib::ftInteger},
                     {"s", classlib::ftString, 20}, {"i", classlib::ftInteger}},
                    {{"", {1}, true}}, {{"1", "1", std::nullopt, "10"}, {"2", "1", "x", std::nullopt}});
    db_.CreateTable("b",
                    {{"id", classlib::ftInteger}, {"k", classlib::ftInteger},
                     {"f", classlib::ftFloat}, {"s1", classlib::ftString, 10},
                     {"s2", classlib::ftString, 10}},
                    {{"", {1}, true}},
                    {{"5", "1", "1.5", "ab", std::nullopt}, {"6", "1", std::nullopt, "cd", "xy"}});
  }
  QueryDatabase db_;
};

TEST_F(ConditionRowsTest, CaseWithConstantResultsSelectsRowsAsItComputes) {
  const RowsCase cases[] = {
      {"SELECT id, CASE sm WHEN 7 THEN 1 ELSE 2 END FROM t", {{"1", "2"}, {"2", "1"}}},
      {"SELECT id FROM t WHERE CASE sm WHEN 7 THEN 1 ELSE 2 END = 2", {{"1"}}},
      {"SELECT COUNT(*) FROM t WHERE CASE WHEN sm = 7 THEN 'b' ELSE 'y' END = 'y'", {{"1"}}},
      {"SELECT id FROM t WHERE CASE WHEN 1 = 2 THEN sm ELSE 9 END = 9", {{"1"}, {"2"}}},
  };
  for (const RowsCase& row : cases) ExpectRows(db_, row);
  // Comes after the selects because it changes sm. Only row 1, with sm = 5, computes 2.
  EXPECT_EQ(db_.Change("UPDATE t SET sm = 0 WHERE CASE sm WHEN 7 THEN 1 ELSE 2 END = 2"), 1);
  ExpectRows(db_, {"SELECT id, sm FROM t", {{"1", "0"}, {"2", "7"}}});
}

// The other table's columns come in as the current row's values, NULL among them.
TEST_F(ConditionRowsTest, ConditionalsOverAnotherTablesColumnsInJoins) {
  // In the first case only pair 2, 5 drops out: a.s is 'x' there, while b.id = 6 meets no WHEN and
  // gives NULL. The second expects 2, 6 although b.f is NULL in that row, so b.f <= b.f has to
  // count as true, since ELSE 0 would not be NULL.
  const RowsCase cases[] = {
      {"SELECT a.id, b.id FROM a, b WHERE CASE b.id WHEN 5 THEN a.s END IS NULL",
       {{"1", "5"}, {"1", "6"}, {"2", "6"}}},
      {"SELECT a.id, b.id FROM a INNER JOIN b ON a.k = b.k "
       "WHERE CASE WHEN b.f <= b.f THEN a.i ELSE 0 END IS NULL",
       {{"2", "5"}, {"2", "6"}}},
      {"SELECT a.id, b.id FROM a RIGHT OUTER JOIN b ON COALESCE(b.s2, b.s1) LIKE 'a%' AND a.k = b.k",
       {{"1", "5"}, {"2", "5"}, {std::nullopt, "6"}}},
      {"SELECT a.id, b.id FROM a INNER JOIN b ON NULLIF(a.s, b.s2) IS NULL AND a.k = b.k",
       {{"1", "5"}, {"1", "6"}}},
      {"SELECT a.id, b.id FROM a, b WHERE COALESCE(a.i, b.id) = b.id", {{"2", "5"}, {"2", "6"}}},
  };
  for (const RowsCase& row : cases) ExpectRows(db_, row);
}

TEST_F(ConditionRowsTest, LikeWithAnEscapedCharacterBeforeTheFinalPercent) {
  db_.CreateTable("p", {{"id", classlib::ftInteger}, {"s", classlib::ftString, 20}},
                  {{"", {1}, true}}, {{"1", "1Ad%yzQ"}, {"2", "1Adxyz"}, {"3", "a#b"}});
  // '#%' is a literal percent sign: row 1 has one after '1Ad', row 2 has an x there. 'a##%' means
  // 'a#' and then anything.
  const RowsCase cases[] = {
      {"SELECT id FROM p WHERE s LIKE '1Ad#%yz%' ESCAPE '#'", {{"1"}}},
      {"SELECT id FROM p WHERE s LIKE 'a##%' ESCAPE '#'", {{"3"}}},
      {"SELECT id FROM p WHERE s NOT LIKE '1Ad#%yz%' ESCAPE '#'", {{"2"}, {"3"}}},
  };
  for (const RowsCase& row : cases) ExpectRows(db_, row);
}

TEST_F(ConditionRowsTest, PlainColumnInHavingIsTheGroupedColumn) {
  db_.CreateTable("g",
                  {{"id", classlib::ftInteger}, {"grp", classlib::ftString, 4},
                   {"sm", classlib::ftSmallint}},
                  {{"", {1}, true}},
                  {{"1", "g1", "5"}, {"2", "g1", std::nullopt}, {"3", "g2", std::nullopt}});
  // There are two groups, 5 with one row and NULL with two. COUNT(sm) skips NULLs, so the NULL
  // group counts 0.
  const RowsCase cases[] = {
      {"SELECT COUNT(sm), sm FROM g GROUP BY sm HAVING sm IS NULL", {{"0", std::nullopt}}},
      {"SELECT COUNT(sm), sm FROM g GROUP BY sm HAVING sm = 1", {}},
      {"SELECT COUNT(sm), sm FROM g GROUP BY sm HAVING sm = 5", {{"1", "5"}}},
      {"SELECT sm, COUNT(sm) FROM g GROUP BY sm HAVING sm IS NULL", {{std::nullopt, "0"}}},
      {"SELECT COUNT(sm), sm FROM g GROUP BY sm HAVING COUNT(sm) = 1", {{"1", "5"}}},
  };
  for (const RowsCase& row : cases) ExpectRows(db_, row);
}

}  // namespace
}  // namespace dbe::testing
