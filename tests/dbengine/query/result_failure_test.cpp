// A canned result's generation that fails part-way leaves its result empty (the cursor handed
// out by an earlier run reads no rows), and the next run fills it exactly, in its order.
#include <string>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

// More rows than one index page and one cache of the result table hold.
constexpr int kResultRows = 3 * 256 + 17;
constexpr int kResultFailingRow = 2 * 256 + 5;

Rows ResultKeys(bool descending) {
  Rows rows;
  for (int i = 1; i <= kResultRows; ++i) {
    rows.push_back({std::to_string(descending ? kResultRows + 1 - i : i)});
  }
  return rows;
}

TEST(ResultFailureTest, AFailurePartWayEmptiesTheResultAndTheNextRunFillsIt) {
  QueryDatabase db;
  Rows rows;
  for (int k = 1; k <= kResultRows; ++k) rows.push_back({std::to_string(k), std::to_string(k)});
  db.CreateTable("big", {{"k", classlib::ftInteger}, {"v", classlib::ftInteger}},
                 {{"", {1}, true}}, rows);
  struct Case {
    const char* sql;
    bool descending;
  } const cases[] = {
      {"SELECT k, SQRT(v) FROM big", false},
      {"SELECT k, SQRT(v) FROM big ORDER BY k DESC", true},
      {"SELECT k, SQRT(v) AS r FROM big ORDER BY r DESC TOP 2000", true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    TQueryStatement statement(db.directory);
    statement.RequestLive = false;
    statement.Prepare(row.sql);
    TDataCursor* earlier = nullptr;
    statement.Execute(earlier);
    ASSERT_NE(earlier, nullptr);
    EXPECT_EQ(ReadRows(*earlier, 1), ResultKeys(row.descending));
    // The square root of a negative value fails the row, and the statement with it.
    db.Change("UPDATE big SET v = -1 WHERE k = " + std::to_string(kResultFailingRow));
    TDataCursor* failed = nullptr;
    EXPECT_ANY_THROW(statement.Execute(failed));
    EXPECT_EQ(earlier->GetRecordCount(), 0);
    EXPECT_EQ(ReadRows(*earlier, 1), Rows{});
    db.Change("UPDATE big SET v = " + std::to_string(kResultFailingRow) + " WHERE k = " +
              std::to_string(kResultFailingRow));
    TDataCursor* cursor = nullptr;
    statement.Execute(cursor);
    ASSERT_EQ(cursor, earlier);
    EXPECT_EQ(ReadRows(*cursor, 1), ResultKeys(row.descending));
    EXPECT_EQ(cursor->GetRecordCount(), kResultRows);
  }
}

}  // namespace
}  // namespace dbe::testing
