// SQL statements of a remote session against the test server, beside the same statements on a
// local folder: SELECT results (canned and live), INSERT, UPDATE and DELETE with their rows
// affected, parameters, running again after a change, and errors.
#include <gtest/gtest.h>

#include <tuple>

#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/sql/node_values.h"
#include "query/query_fixture.h"
#include "remote_cursor_fixture.h"

namespace dbe {
namespace {

using testing::Rows;

// Runs SQL through a remote statement and a local one on databases filled alike, and expects the
// same outcome. Run prepares and executes one statement and condenses what it shows into a TRun;
// BothRun does so on both sides and compares. Because a change goes to both databases, they stay
// alike, and tests end with a SELECT through BothRun to compare the tables themselves. Tests that
// need callbacks, error codes or a second execution hold their statements directly. Request counts
// show what really went to the server.
class RemoteStatementTest : public RemoteCursorTest {
 protected:
  RemoteStatementTest() {
    // Since 7 and 15 share no factor, the names n100 to n114 come up once each but out of order:
    // numbers 0, 1, 2 and 3 get n100, n107, n114 and n106. Ordering by name therefore differs from
    // ordering by number.
    for (int i = 0; i < 15; ++i) AppendBoth("n" + std::to_string(100 + 7 * i % 15), i);
    remote_directory_ = &OpenRemote();
  }
  // Runs before the base class is torn down, so session_ is still there to close the directory.
  ~RemoteStatementTest() override { session_.CloseDirectory(remote_directory_, false); }

  // What a statement's run shows: its kind and flags, rows affected and the result's rows.
  struct TRun {
    std::uint8_t Type = 0;
    bool SelectAll = false;
    bool Live = false;
    std::string TableName;
    std::int32_t RowsAffected = 0;
    Rows Result;
    bool operator==(const TRun&) const = default;
  };

  // The live request is set before Prepare, and the statement's fields are read after Execute,
  // when they describe this run.
  static TRun Run(TQueryStatement& statement, const std::string& sql, bool live,
                  const std::vector<std::unique_ptr<TExpToken>>& parameters = {}) {
    statement.RequestLive = live;
    statement.Prepare(sql);
    TDataCursor* result = nullptr;
    statement.Execute(result, parameters);
    TRun run{statement.StatementType, statement.SelectAll, statement.LiveResult,
             statement.TableName, statement.RowsAffected, {}};
    // Statements without a result leave the pointer null and the rows empty. The rows are copied
    // out here, while the statement is alive, and the cursor is not freed.
    if (result != nullptr) run.Result = testing::ReadRows(*result);
    return run;
  }

  // Runs the statement on a remote and a local statement and expects the same run.
  void BothRun(const std::string& sql, bool live = false) {
    // Takes the SQL text into failure messages, since many statements pass through this one
    // comparison.
    SCOPED_TRACE(sql);
    // Fresh statements on each call, so no state carries over from an earlier run.
    TQueryStatement remote(*remote_directory_);
    TQueryStatement local(*local_directory_);
    const TRun remote_run = Run(remote, sql, live);
    const TRun local_run = Run(local, sql, live);
    EXPECT_EQ(remote_run, local_run);
  }

  TDataDirectory* remote_directory_ = nullptr;
};

TEST_F(RemoteStatementTest, SelectsGiveTheSameRowsAsLocally) {
  const char* const kSelects[] = {
      "SELECT Name, Number FROM Notes WHERE Number > 4 ORDER BY Number DESC",
      "SELECT COUNT(*), SUM(Number), MAX(Name) FROM Notes",
      "SELECT Number * 2 AS Twice, UPPER(Name) FROM Notes WHERE Name LIKE 'n10%'",
      "SELECT * FROM Notes WHERE Number BETWEEN 3 AND 8",
      "SELECT Name, COUNT(*) FROM Notes GROUP BY Name"};
  for (const char* sql : kSelects) {
    BothRun(sql, false);
    BothRun(sql, true);
  }
  // Equal rows alone would not show that the server did the work; these counts do.
  EXPECT_GT(server_->RequestCount(REQUEST_PREPARESTMT), 0);
  EXPECT_GT(server_->RequestCount(REQUEST_EXECUTESTMT), 0);
}

TEST_F(RemoteStatementTest, ALiveResultOfTheWholeRowIsTheTablesOwnCursor) {
  TQueryStatement remote(*remote_directory_);
  TQueryStatement local(*local_directory_);
  const char* const sql = "SELECT * FROM Notes WHERE Number BETWEEN 3 AND 8";
  EXPECT_EQ(Run(remote, sql, true), Run(local, sql, true));
  EXPECT_TRUE(remote.LiveResult);
  // With whole rows asked for, the live result is a cursor that belongs to the table and not one
  // built for the statement.
  EXPECT_TRUE(remote.ResultOwnedByTable);
  EXPECT_EQ(remote.LiveResult, local.LiveResult);
}

TEST_F(RemoteStatementTest, ALiveResultWithItsOwnColumnsShowsThoseColumns) {
  for (const char* sql : {"SELECT Name, Number * 2 AS Twice FROM Notes WHERE Number > 3",
                          "SELECT Number, Name FROM Notes WHERE Name < 'n105'"}) {
    SCOPED_TRACE(sql);
    TQueryStatement remote(*remote_directory_);
    TQueryStatement local(*local_directory_);
    EXPECT_EQ(Run(remote, sql, true), Run(local, sql, true));
    EXPECT_TRUE(remote.LiveResult);
    TDataCursor* result = nullptr;
    // Run keeps its cursor to itself, so the prepared statement is executed again to get one whose
    // columns can be counted.
    remote.Execute(result);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetFieldCount(), 2);
  }
}

TEST_F(RemoteStatementTest, TheServersReportsReachTheStatementsCallbacks) {
  struct TReports {
    std::vector<std::string> Log;
    std::vector<std::string> Steps;
    std::vector<std::int32_t> Causes;
    bool operator==(const TReports&) const = default;
  };
  // Runs one statement with its callbacks attached and returns the error code beside the reports,
  // so that a statement which fails can be compared like one that succeeds.
  const auto run = [&](TDataDirectory& directory, const std::string& sql) {
    TReports reports;
    TQueryStatement statement(directory);
    // Log lines end in the time they were written; the rest is compared.
    statement.Log = [&](const std::string& line) {
      // If a line has no such ending, find gives npos and substr keeps the whole line.
      reports.Log.push_back(line.substr(0, line.find(" at ")));
    };
    statement.StepProgress = [&](const std::string& text, std::int32_t) {
      // Repeats of the same step in a row are folded into one, so the comparison does not depend
      // on how often progress was reported within a step.
      if (reports.Steps.empty() || reports.Steps.back() != text) reports.Steps.push_back(text);
    };
    statement.DataLost = [&](std::int32_t cause, const std::string&, bool& keep_going, bool&) {
      reports.Causes.push_back(cause);
      keep_going = false;
    };
    statement.Prepare(sql);
    TDataCursor* none = nullptr;
    const TErrorCode code = CodeOf([&] { statement.Execute(none); });
    return std::make_pair(code, reports);
  };
  // The table statements need the table to themselves.
  remote_cursor_->Close();
  local_cursor_->Close();
  // Number 3 twice: a primary key on Number would lose a row.
  BothRun("INSERT INTO Notes (Name, Number) VALUES ('dup', 3)");
  for (const char* sql : {"VERIFY TABLE Notes", "REPAIR TABLE Notes FORCEINDEXREBUILD",
                          "ALTER TABLE Notes DROP PRIMARY KEY, ADD PRIMARY KEY (Number)"}) {
    SCOPED_TRACE(sql);
    const auto remote = run(*remote_directory_, sql);
    const auto local = run(*local_directory_, sql);
    EXPECT_EQ(remote, local);
    // Two empty reports would compare equal, so at least a log line or a data loss cause must have
    // arrived.
    EXPECT_FALSE(remote.second.Log.empty() && remote.second.Causes.empty());
  }
  // The rows must also agree after the repair and after the key change that was answered with
  // false.
  BothRun("SELECT Name, Number FROM Notes ORDER BY Name");
}

// The abort answer has to travel back to the server while the update is still running. The
// percentages seen, the rows affected and the return value must match the local run.
TEST_F(RemoteStatementTest, AProgressAnswerThatAbortsStopsTheServersChange) {
  const auto run = [&](TDataDirectory& directory) {
    std::vector<std::int32_t> percents;
    TQueryStatement statement(directory);
    statement.QueryProgress = [&](std::int32_t percent, bool& abort) {
      percents.push_back(percent);
      // Lets the reports below 50 percent pass, so the change is stopped partway and not before it
      // starts.
      abort = percent >= 50;
    };
    statement.Prepare("UPDATE Notes SET Number = Number + 100");
    TDataCursor* none = nullptr;
    const bool finished = statement.Execute(none);
    return std::make_tuple(percents, statement.RowsAffected, finished);
  };
  const auto remote = run(*remote_directory_);
  EXPECT_EQ(remote, run(*local_directory_));
  EXPECT_FALSE(std::get<0>(remote).empty());
  // The table has 15 rows, so fewer affected rows mean that the update did not reach the end.
  EXPECT_LT(std::get<1>(remote), 15);
  EXPECT_FALSE(std::get<2>(remote));  // cancelled
  BothRun("SELECT Name, Number FROM Notes ORDER BY Name");
}

TEST_F(RemoteStatementTest, ASavedResultIsATableOfTheServersDatabase) {
  const char* const sql = "SELECT Name, Number FROM Notes WHERE Number > 6";
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live);
    TQueryStatement remote(*remote_directory_);
    TQueryStatement local(*local_directory_);
    Run(remote, sql, live);
    Run(local, sql, live);
    // The remote side names the database as the server knows it, while the local side gives its
    // folder. The second pass saves under the same name again, over the table of the first.
    remote.SaveResult("Remote", "Saved", false);
    local.SaveResult(local_directory_->Path(), "Saved", false);
    BothRun("SELECT * FROM Saved ORDER BY Name");
    // A folder path is not a database name on the server, so it is refused there even though the
    // path may exist.
    EXPECT_EQ(CodeOf([&] { remote.SaveResult("/tmp", "Saved", false); }), LEDRA_REMOTEUNKNOWN);
  }
  TQueryStatement change(*remote_directory_);
  change.Prepare("DELETE FROM Notes WHERE Number = 1");
  EXPECT_EQ(CodeOf([&] { change.SaveResult("", "Saved", false); }), LEDRA_SQLEXEC);
  // Two passes each send one accepted and one refused save, which makes 4. The save of the DELETE,
  // which has no result, fails without a request.
  EXPECT_EQ(server_->RequestCount(REQUEST_SAVERESULT), 4);
}

TEST_F(RemoteStatementTest, ChangesReportTheirRowsAffectedAndLeaveTheSameTable) {
  // The order matters, as each change works on what the last one left: the update moves numbers 0
  // to 4 up to 100 to 104, and the inserted 99 stays as it is.
  const char* const kChanges[] = {"INSERT INTO Notes (Name, Number) VALUES ('zz', 99)",
                                  "UPDATE Notes SET Number = Number + 100 WHERE Number < 5",
                                  "DELETE FROM Notes WHERE Number > 105",
                                  "DELETE FROM Notes WHERE Number = -1"};
  for (const char* sql : kChanges) {
    BothRun(sql);
    // Compares the tables after each change, so a difference is pinned to the statement that made
    // it.
    BothRun("SELECT Name, Number FROM Notes ORDER BY Name");
  }
}

TEST_F(RemoteStatementTest, AResultFollowsEachRunOfItsStatement) {
  TQueryStatement remote(*remote_directory_);
  TQueryStatement local(*local_directory_);
  const char* const sql = "SELECT Name FROM Notes WHERE Number < 4 ORDER BY Name";
  EXPECT_EQ(Run(remote, sql, false), Run(local, sql, false));
  // This row meets the condition and its name sorts before the n names, so it must come first if
  // the second execution reads the table afresh.
  AppendBoth("a0", 1);
  TDataCursor* remote_result = nullptr;
  TDataCursor* local_result = nullptr;
  // Executed again without a new Prepare, which is the case under test.
  remote.Execute(remote_result);
  local.Execute(local_result);
  ASSERT_NE(remote_result, nullptr);
  ASSERT_NE(local_result, nullptr);
  const Rows rows = testing::ReadRows(*remote_result);
  EXPECT_EQ(rows, testing::ReadRows(*local_result));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().front(), "a0");
}

TEST_F(RemoteStatementTest, ParametersBindInMarkerOrder) {
  // Values are matched to the markers by position: the text goes to the SET and the 3 to the first
  // Number comparison. The statement has three markers and two values, and the run still changes
  // one row, the one with number 3.
  std::vector<std::unique_ptr<TExpToken>> values;
  values.push_back(std::make_unique<TExpToken>());
  values.back()->DataType = kDataTypeString;
  SetNodeText(*values.back(), "bound");
  values.push_back(std::make_unique<TExpToken>());
  values.back()->DataType = kDataTypeInteger;
  // The token needs its four bytes before the integer is written into them.
  values.back()->SetDataSize(4);
  WriteInteger(*values.back(), 3);
  TQueryStatement remote(*remote_directory_);
  TQueryStatement local(*local_directory_);
  const char* const sql = "UPDATE Notes SET Name = ? WHERE Number = ? OR Number = ?";
  EXPECT_EQ(Run(remote, sql, false, values), Run(local, sql, false, values));
  EXPECT_EQ(remote.ParamCount(), 3u);
  EXPECT_EQ(remote.RowsAffected, 1);
  BothRun("SELECT Name, Number FROM Notes ORDER BY Number");
}

TEST_F(RemoteStatementTest, ALostExecuteReplyStoresTheRowOnceAndTheSessionGoesOn) {
  TQueryStatement insert(*remote_directory_);
  insert.Prepare("INSERT INTO Notes (Name, Number) VALUES ('lost', 77)");
  // Set after Prepare, so the fault falls on the execution alone. The server carries out the
  // insert and the reply is what gets lost.
  server_->SetFault(REQUEST_EXECUTESTMT, TReplyFault::kCloseMidReply);
  TDataCursor* none = nullptr;
  EXPECT_EQ(CodeOf([&] { insert.Execute(none); }), LEDRA_REMOTECOMMLOST);
  // One request and, below, one stored row: the client reports the loss and does not send the
  // insert again, which could store the row twice.
  EXPECT_EQ(server_->RequestCount(REQUEST_EXECUTESTMT), 1);
  TQueryStatement count(*remote_directory_);
  const TRun run = Run(count, "SELECT COUNT(*) FROM Notes WHERE Name = 'lost'", false);
  EXPECT_EQ(run.Result, (Rows{{"1"}}));
  server_->SetFault(REQUEST_PREPARESTMT, TReplyFault::kValuePastEnd);
  EXPECT_EQ(CodeOf([&] { count.Prepare("SELECT * FROM Notes"); }), LEDRA_UNCOMPRESS);
  // The statement had been prepared and run before, so a failed Prepare must also drop that
  // earlier state.
  EXPECT_FALSE(count.Prepared());
}

TEST_F(RemoteStatementTest, TransactionStatementsRunOnTheServerAndMarkTheDirectory) {
  for (const char* end : {"ROLLBACK", "COMMIT"}) {
    SCOPED_TRACE(end);
    Both([&](TDataCursor& cursor) {
      // Both passes only a cursor, so the directory that goes with it is chosen by comparing
      // addresses.
      TDataDirectory& directory =
          &cursor == remote_cursor_.get() ? *remote_directory_ : *local_directory_;
      std::vector<bool> seen;
      for (const char* sql : {"START TRANSACTION", "INSERT INTO Notes (Name, Number) VALUES ('tx', 5)",
                              end}) {
        // A new statement for each line shows that the open transaction belongs to the directory
        // and outlasts the statement that began it.
        TQueryStatement statement(directory);
        Run(statement, sql, false);
        // Noted after each statement, so the two sides must agree on when the transaction opens
        // and when it ends.
        seen.push_back(directory.InTransaction);
      }
      return seen;
    });
    // The rollback takes its row back and the commit keeps it, so this count tells the two passes
    // apart.
    BothRun("SELECT COUNT(*) FROM Notes WHERE Name = 'tx'");
  }
}

TEST_F(RemoteStatementTest, ErrorsComeBackWithTheirCodes) {
  for (const char* sql : {"SELECT FROM Notes", "SELECT Missing FROM Notes",
                          "SELECT * FROM NoSuchTable", "UPDATE Notes SET Number = 'x'"}) {
    SCOPED_TRACE(sql);
    TQueryStatement remote(*remote_directory_);
    TQueryStatement local(*local_directory_);
    // Prepare and Execute both run inside CodeOf, so it does not matter in which of them an error
    // is raised.
    const TErrorCode remote_code = CodeOf([&] { Run(remote, sql, false); });
    // Checked by itself, since two statements that both succeeded would also have equal codes.
    EXPECT_NE(remote_code, 0);
    EXPECT_EQ(remote_code, CodeOf([&] { Run(local, sql, false); }));
  }
}

}  // namespace
}  // namespace dbe
