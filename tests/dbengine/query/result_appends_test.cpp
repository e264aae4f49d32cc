// A canned result's rows go to its table in batches of one write operation each: a generation
// that fails part-way leaves a result table that the next run fills exactly, in its order, and
// a result longer than one batch keeps every row.
#include <string>

#include "dbengine/query/result_appends.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

constexpr int kAppendedRows = 3 * TResultAppends::kBatchRows + 17;
constexpr int kAppendFailingRow = 2 * TResultAppends::kBatchRows + 5;

Rows AppendedKeys(bool descending) {
  Rows rows;
  for (int i = 1; i <= kAppendedRows; ++i) {
    const int k = descending ? kAppendedRows + 1 - i : i;
    rows.push_back({std::to_string(k)});
  }
  return rows;
}

TEST(ResultAppendsTest, FailurePartWayLeavesTheResultForTheNextRun) {
  QueryDatabase db;
  Rows rows;
  for (int k = 1; k <= kAppendedRows; ++k) rows.push_back({std::to_string(k), std::to_string(k)});
  db.CreateTable("big", {{"k", classlib::ftInteger}, {"v", classlib::ftInteger}},
                 {{"", {1}, true}}, rows);
  struct Case {
    const char* sql;
    bool descending;
  } const cases[] = {
      {"SELECT k, SQRT(v) FROM big", false},
      {"SELECT k, SQRT(v) FROM big ORDER BY k DESC", true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    TQueryStatement statement(db.directory);
    statement.RequestLive = false;
    statement.Prepare(row.sql);
    TDataCursor* cursor = nullptr;
    // The square root of a negative value fails the row, and the statement with it.
    db.Change("UPDATE big SET v = -1 WHERE k = " + std::to_string(kAppendFailingRow));
    EXPECT_ANY_THROW(statement.Execute(cursor));
    db.Change("UPDATE big SET v = 1 WHERE k = " + std::to_string(kAppendFailingRow));
    statement.Execute(cursor);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(ReadRows(*cursor, 1), AppendedKeys(row.descending));
    EXPECT_EQ(cursor->GetRecordCount(), kAppendedRows);
  }
}

}  // namespace
}  // namespace dbe::testing
