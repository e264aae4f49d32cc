// The query component: statements and scripts run through ExecSQL and Open, row counts summed,
// parameters from ":name" references, the error event's three answers, live and canned
// results, and the database component's Execute.
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/query_component.h"
#include "dbengine/core/engine/engine_error.h"
#include "platform/classlib/abort_exception.h"

namespace dbc {
namespace {

// ComponentTest supplies folder_; the constructor opens a database there and fills ClipTable with
// five rows, keys 1 to 5 and titles "clip 1" to "clip 5". The query finds the database through the
// shared name "Clips", so both names must match. query_ is declared after database_ and so is
// destroyed first, while the database still exists.
class QueryTest : public ComponentTest {
 protected:
  QueryTest() {
    database_.SetDatabaseName("Clips");
    database_.SetDirectory(folder_.str());
    database_.Open();
    CreateTitleTable(database_, "ClipTable", "clip", 5);
    query_.SetDatabaseName("Clips");
  }
  // Clears the text first because Add appends to it. It does not close the query, so a test that
  // opened a result closes it before the next call.
  void Run(const std::string& sql) {
    query_.SQL().Clear();
    query_.SQL().Add(sql);
    query_.ExecSQL();
  }

  TLEDRADatabase database_;
  TLEDRAQuery query_;
};

TEST_F(QueryTest, UpdateLeavesTheQueryClosedWithItsRowCount) {
  Run("UPDATE ClipTable SET Title = 'changed' WHERE Index <= 3");
  EXPECT_FALSE(query_.Active());
  EXPECT_EQ(query_.RowsAffected(), 3);
  // GeneratePlan is not set in this test, so no plan text is expected.
  EXPECT_TRUE(query_.Plan().empty());
  EXPECT_EQ(ReadTitles(database_, "ClipTable"),
            (std::vector<std::string>{"changed", "changed", "changed", "clip 4", "clip 5"}));
}

TEST_F(QueryTest, ScriptSumsRowCountsAndSelectOpensTheDataset) {
  // The DELETE takes one row and the UPDATE changes keys 4 and 5, so the script's sum is 1 + 2 =
  // 3.
  Run("DELETE FROM ClipTable WHERE Index = 1;\r\nUPDATE ClipTable SET Title = 'x' WHERE Index > 3");
  EXPECT_EQ(query_.RowsAffected(), 3);
  query_.GeneratePlan = true;
  Run("UPDATE ClipTable SET Title = 'y' WHERE Index = 2; SELECT Index, Title FROM ClipTable "
      "WHERE Index >= 2 ORDER BY Index");
  ASSERT_TRUE(query_.Active());
  // The SELECT's four result rows are no rows affected of the script.
  EXPECT_EQ(query_.RowsAffected(), 1);
  EXPECT_NE(query_.Plan().find("SELECT Index, Title FROM ClipTable"), std::string::npos);
  std::vector<std::string> titles;
  for (query_.First(); !query_.Eof(); query_.Next()) {
    titles.push_back(query_.FieldByName("Title").AsString());
  }
  // "y" comes from this script, "clip 3" was never touched, and both "x" titles are left from the
  // first script.
  EXPECT_EQ(titles, (std::vector<std::string>{"y", "clip 3", "x", "x"}));
  query_.Close();
}

TEST_F(QueryTest, LiveResultIsEditedThroughTheDataset) {
  query_.RequestLive = true;
  Run("SELECT * FROM ClipTable WHERE Index = 2");
  ASSERT_TRUE(query_.Active());
  EXPECT_EQ(query_.RowsAffected(), 1);  // a lone SELECT reports its result's rows
  EXPECT_FALSE(query_.ReadOnly());
  query_.Edit();
  query_.FieldByName("Title").SetAsString("edited");
  query_.Post();
  query_.Close();
  // Reads the table itself, not the query, to show that Post reached the stored row. Entry 1 of
  // the zero-based list is the row with key 2.
  EXPECT_EQ(ReadTitles(database_, "ClipTable")[1], "edited");
  Run("SELECT COUNT(*) AS N FROM ClipTable");
  // RequestLive is still set, yet an aggregate has no table row behind it to edit, so the result
  // is read-only.
  EXPECT_TRUE(query_.ReadOnly());
  EXPECT_EQ(query_.FieldByName("N").AsInteger(), 5);
  query_.Close();
}

TEST_F(QueryTest, ParametersByName) {
  query_.SQL().Add("UPDATE ClipTable SET Title = :title WHERE Index = :index OR Index = :index");
  // The collection follows the text: one entry for :title and one for each of the two :index
  // references. Setting "index" by name once is enough for both.
  ASSERT_EQ(query_.Params().Count(), 3u);
  query_.Params().ParamByName("title").SetValue(classlib::TVariant("named"));
  query_.Params().ParamByName("index").SetValue(classlib::TVariant(std::int32_t{4}));
  query_.ExecSQL();
  EXPECT_EQ(query_.RowsAffected(), 1);
  EXPECT_EQ(ReadTitles(database_, "ClipTable")[3], "named");
}

TEST_F(QueryTest, ErrorEventContinuesRetriesOrAborts) {
  // The UPDATE always fails at run time: key 4 exists.
  const std::string failing = "UPDATE ClipTable SET Index = 4 WHERE Index = 5";
  int errors = 0;
  TAbortAction answer = aaContinue;
  query_.OnQueryError = [&](TLEDRAQuery&, const std::exception&, TAbortAction& action) {
    ++errors;
    // The chosen answer is given to the first error and aaContinue to later ones; otherwise
    // aaRetry would repeat a statement that can never succeed without end. The lambda captures by
    // reference, so changing answer and resetting errors prepares the next script.
    action = errors == 1 ? answer : aaContinue;
  };
  Run("DELETE FROM ClipTable WHERE Index = 1; " + failing + "; DELETE FROM ClipTable WHERE Index = 2");
  EXPECT_EQ(errors, 1);
  // The two DELETEs around the failure count one row apiece; the failed UPDATE adds nothing.
  EXPECT_EQ(query_.RowsAffected(), 2);
  answer = aaRetry;
  errors = 0;
  Run(failing + "; DELETE FROM ClipTable WHERE Index = 3");
  EXPECT_EQ(errors, 2);  // the retry fails once more, then the script goes on
  EXPECT_EQ(query_.RowsAffected(), 1);
  answer = aaAbort;
  errors = 0;
  // Aborting surfaces as EAbort from ExecSQL, and the DELETE of the whole table behind the failure
  // must not run. Keys 1 to 3 went in the earlier scripts, which leaves 4 and 5.
  EXPECT_THROW(Run(failing + "; DELETE FROM ClipTable"), classlib::EAbort);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(ReadTitles(database_, "ClipTable"), (std::vector<std::string>{"clip 4", "clip 5"}));
  query_.OnQueryError = nullptr;
  // With no handler set, the engine's own exception reaches the caller.
  EXPECT_THROW(Run(failing), dbe::ELEDRAEngineError);
}

TEST_F(QueryTest, OpenWithoutAResultFails) {
  query_.SQL().Add("DELETE FROM ClipTable WHERE Index = 5");
  try {
    query_.Open();
    ADD_FAILURE() << "opened";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Error creating table handle");
  }
  // Open fails only after the DELETE has run, so its effect stays: four rows are left.
  EXPECT_EQ(ReadTitles(database_, "ClipTable").size(), 4u);
  TLEDRAQuery empty;
  empty.SetDatabaseName("Clips");
  EXPECT_THROW(empty.ExecSQL(), classlib::EDatabaseError);
}

TEST_F(QueryTest, DatabaseExecuteReturnsTheRowCount) {
  EXPECT_EQ(database_.Execute("DELETE FROM ClipTable WHERE Index > 3"), 2);
  TLEDRAParams params;
  params.Add("t").SetValue(classlib::TVariant("param"));
  // Two rows went in the first call, so the UPDATE without a WHERE changes the remaining three.
  EXPECT_EQ(database_.Execute("UPDATE ClipTable SET Title = :t", &params, &query_), 3);
  EXPECT_EQ(ReadTitles(database_, "ClipTable"),
            (std::vector<std::string>{"param", "param", "param"}));
}

TEST_F(QueryTest, AlterReportsProgressAndDataAboutToBeLost) {
  // Gives keys 1 and 2 the same title, so the later primary key on Title meets exactly one
  // duplicate.
  Run("UPDATE ClipTable SET Title = 'same' WHERE Index <= 2");
  int progress = 0;
  std::vector<TDataLossCause> causes;
  query_.OnAlterProgress = [&](classlib::TComponent& sender, std::uint16_t percent) {
    EXPECT_EQ(&sender, &query_);
    EXPECT_LE(percent, 100);
    ++progress;
  };
  query_.OnDataLost = [&](classlib::TComponent&, TDataLossCause cause, const std::string&,
                          bool& keep_going, bool&) {
    causes.push_back(cause);
    // Lets the ALTER go on without the offending row; the table then holds 5 - 1 = 4 rows.
    keep_going = true;
  };
  Run("ALTER TABLE ClipTable DROP PRIMARY KEY, ADD PRIMARY KEY (Title)");
  EXPECT_GT(progress, 0);
  EXPECT_EQ(causes, std::vector<TDataLossCause>{dlKeyViolation});
  EXPECT_EQ(ReadTitles(database_, "ClipTable").size(), 4u);
}

TEST_F(QueryTest, TableStatementsReportThroughTheEventsOfTheirKind) {
  int progress = 0;
  int steps = 0;
  int lines = 0;
  const auto count = [&](classlib::TComponent&, std::uint16_t) { ++progress; };
  const auto step = [&](classlib::TComponent&, const std::string&, std::uint16_t) { ++steps; };
  const auto log = [&](classlib::TComponent&, const std::string&) { ++lines; };
  query_.OnOptimizeProgress = count;
  query_.OnIndexProgress = count;
  query_.OnVerifyProgress = step;
  query_.OnVerifyLog = log;
  query_.OnRepairProgress = step;
  query_.OnRepairLog = log;
  // The flags say which counters a statement must move and, when false, which must stay at zero.
  struct Case {
    const char* sql;
    bool progress, steps, lines;
  };
  const Case cases[] = {
      {"OPTIMIZE TABLE ClipTable", true, false, false},
      {"CREATE INDEX ByTitle ON ClipTable (Title)", true, false, false},
      {"VERIFY TABLE ClipTable", false, true, true},
      {"REPAIR TABLE ClipTable", false, true, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    progress = steps = lines = 0;
    Run(row.sql);
    EXPECT_EQ(progress > 0, row.progress);
    EXPECT_EQ(steps > 0, row.steps);
    EXPECT_EQ(lines > 0, row.lines);
  }
}

TEST(ParseSqlTest, StatementsReferencesAndPositions) {
  const std::string text = "SELECT ':a' FROM t WHERE x = :a -- :b\r\n;\r\n  DELETE FROM [u:v] WHERE y = :\"q r\" OR z = :";
  TScriptPosition position;
  TLEDRAParams params;
  // The quoted ':a' and the commented :b are left alone; only the bare :a becomes a question mark.
  // The semicolon is dropped, but the line break and indent after it stay with the first
  // statement.
  EXPECT_EQ(ParseSQL(text, position, &params), "SELECT ':a' FROM t WHERE x = ? -- :b\r\n\r\n  ");
  ASSERT_EQ(params.Count(), 1u);
  EXPECT_EQ(params[0].Name, "a");
  // The second call continues from position and replaces the list, so "a" is gone. A colon inside
  // brackets is part of the name, and the lone colon at the end becomes a question mark without
  // adding a parameter.
  EXPECT_EQ(ParseSQL(text, position, &params), "DELETE FROM [u:v] WHERE y = ? OR z = ?");
  // Lines and columns count from 1: two line breaks and two spaces come before the DELETE.
  EXPECT_EQ(position.StatementLine, 3);
  EXPECT_EQ(position.StatementColumn, 3);
  ASSERT_EQ(params.Count(), 1u);
  EXPECT_EQ(params[0].Name, "q r");
  // Position also counts from 1, so a fully read text leaves it one past the last character.
  EXPECT_EQ(position.Position, text.size() + 1);
}

}  // namespace
}  // namespace dbc
