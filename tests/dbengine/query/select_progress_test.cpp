// A SELECT reports its progress through QueryProgress as the driving table's rows go by, and a
// cancel there stops the rows: Execute returns false, the rows made so far stay in the result
// and no 100 follows.
#include <algorithm>
#include <string>
#include <vector>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

// Enough rows for every 5 % step to cover many of them; the reports do not depend on the count.
constexpr int kProgressRows = 20000;

class SelectProgressTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new QueryDatabase;
    Rows rows;
    rows.reserve(kProgressRows);
    for (int id = 1; id <= kProgressRows; ++id) {
      rows.push_back({std::to_string(id), std::to_string(id % 7)});
    }
    db_->CreateTable("t", {{"id", classlib::ftInteger}, {"grp", classlib::ftInteger}},
                     {{"", {1}, true}}, rows);
    db_->CreateTable("g", {{"gid", classlib::ftInteger}}, {{"", {1}, true}},
                     {{"0"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}});
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }

  struct Run {
    bool finished = false;
    std::vector<std::int32_t> percents;
    std::int32_t rows = 0;
  };
  // Runs the statement with a handler that cancels at its cancel_at-th call (0: never).
  static Run Execute(const std::string& sql, std::size_t cancel_at) {
    Run run;
    db_->statement = std::make_unique<TQueryStatement>(db_->directory);
    db_->statement->RequestLive = false;
    db_->statement->QueryProgress = [&](std::int32_t percent, bool& abort) {
      run.percents.push_back(percent);
      abort = run.percents.size() == cancel_at;
    };
    db_->statement->Prepare(sql);
    TDataCursor* result = nullptr;
    run.finished = db_->statement->Execute(result);
    run.rows = result != nullptr ? result->GetRecordCount() : -1;
    EXPECT_EQ(run.rows, db_->statement->RowsAffected);
    return run;
  }

  static QueryDatabase* db_;
};

QueryDatabase* SelectProgressTest::db_ = nullptr;

// Each mode of row generation, with the reports a run makes: one per session step (5 %) over
// the driving table's rows, and a join driven by its smaller table reports each of its 7 rows.
struct Statement {
  const char* sql;
  std::size_t reports;
};
const Statement kStatements[] = {
    {"SELECT id, grp FROM t", 20},
    {"SELECT id, grp FROM t WHERE grp <> 3", 20},
    {"SELECT DISTINCT id FROM t", 20},
    {"SELECT id, COUNT(*) FROM t GROUP BY id", 20},
    {"SELECT id FROM t ORDER BY id TOP 19999", 20},
    {"SELECT t.id, g.gid FROM t INNER JOIN g ON t.grp = g.gid", 7},
};

TEST_F(SelectProgressTest, ProgressRisesByTheSessionStepToOneHundred) {
  const std::int32_t step = db_->session.GetProgressStepPercent();
  for (const Statement& statement : kStatements) {
    SCOPED_TRACE(statement.sql);
    const Run run = Execute(statement.sql, 0);
    EXPECT_TRUE(run.finished);
    ASSERT_GE(run.percents.size(), 2u);
    EXPECT_EQ(run.percents.back(), 100);
    for (std::size_t i = 1; i < run.percents.size(); ++i) {
      EXPECT_GE(run.percents[i], run.percents[i - 1] + step);
    }
    EXPECT_EQ(run.percents.size(), statement.reports);
  }
}

TEST_F(SelectProgressTest, CancelAtTheSecondReportLeavesAPartialResult) {
  for (const Statement& statement : kStatements) {
    SCOPED_TRACE(statement.sql);
    const Run run = Execute(statement.sql, 2);
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(run.percents.size(), 2u);  // no 100 after the cancel
    EXPECT_GT(run.rows, 0);
    EXPECT_LT(run.rows, kProgressRows / 2);
  }
}

TEST_F(SelectProgressTest, NoHandlerNoReportAndTheWholeResult) {
  db_->statement = std::make_unique<TQueryStatement>(db_->directory);
  db_->statement->RequestLive = false;
  db_->statement->Prepare("SELECT id FROM t");
  TDataCursor* result = nullptr;
  EXPECT_TRUE(db_->statement->Execute(result));
  EXPECT_EQ(result->GetRecordCount(), kProgressRows);
}

// Saving a result copies it with the same reports, live or canned: the copy's share of the
// rows by the session's step, ending at 100.
TEST_F(SelectProgressTest, SavingAResultReportsTheCopysProgress) {
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live ? "live" : "canned");
    db_->statement = std::make_unique<TQueryStatement>(db_->directory);
    db_->statement->RequestLive = live;
    db_->statement->Prepare("SELECT id FROM t WHERE grp = 3");
    TDataCursor* result = nullptr;
    ASSERT_TRUE(db_->statement->Execute(result));
    std::vector<std::int32_t> percents;
    db_->statement->QueryProgress = [&](std::int32_t percent, bool&) {
      percents.push_back(percent);
    };
    const std::string name = live ? "saved_live" : "saved_canned";
    db_->statement->SaveResult("", name, false);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_GT(percents.size(), 2U);
    db_->statement.reset();
    // The ids 3, 10, 17 ... up to the last row.
    const std::string saved_rows = std::to_string((kProgressRows - 3) / 7 + 1);
    EXPECT_EQ(db_->Select("SELECT COUNT(*) FROM " + name), Rows({{saved_rows}}));
    // The select list, not every column of t.
    db_->Select("SELECT * FROM " + name + " WHERE id < 20");
    EXPECT_EQ(db_->ColumnNames(), std::vector<std::string>{"id"});
    db_->statement.reset();
  }
}

}  // namespace
}  // namespace dbe::testing
