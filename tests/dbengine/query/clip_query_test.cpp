// Queries over a clip table: the maximum through ORDER BY ... TOP 1, a live result edited in
// place, plan lines, and the two engine-only oracles (a cursor filter against SELECT ... WHERE,
// a live result against its canned form).
#include <algorithm>

#include "dbengine/filters/cursor_filters.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

// Each test starts from the same thirty-row table, since the test framework builds a new fixture
// for every test, so edits made by one do not reach another. Queries go through the fixture's
// database, which keeps the last statement and its result cursor for the tests to inspect or write
// through. The plan tests instead prepare a statement with GeneratePlan set and compare its text
// line by line. The last two tests need no expected rows written out: they get the same rows by
// two routes and compare them.
class ClipQueryTest : public ::testing::Test {
 protected:
  // The columns repeat with different periods, 4 for ParentId and 7 for Title, and Rating is NULL
  // at every fifth row. Row 2 is ParentId 2, title2, Rating 6; row 10 is ParentId 2, title3,
  // Rating NULL. Each of ParentId 1 and 2 covers 8 rows, which the plan and walk tests rely on.
  void SetUp() override {
    Rows rows;
    for (int i = 1; i <= 30; ++i) {
      rows.push_back({std::to_string(i), std::to_string(i % 4), "title" + std::to_string(i % 7),
                      i % 5 == 0 ? Cell() : Cell(std::to_string(i * 3 % 11))});
    }
    db_.CreateTable("ClipTable",
                    {{"Index", classlib::ftInteger}, {"ParentId", classlib::ftInteger},
                     {"Title", classlib::ftString, 40}, {"Rating", classlib::ftInteger}},
                    {{"", {1}, true}, {"ByParent", {2}}}, rows);
  }
  QueryDatabase db_;
};

TEST_F(ClipQueryTest, MaximumThroughDescendingOrderAndTop) {
  EXPECT_EQ(db_.Select("SELECT Index FROM ClipTable ORDER BY Index DESC TOP 1"),
            (Rows{{Cell("30")}}));
  // An open-ended range stops at the table's last key, so only 29 and 30 qualify.
  EXPECT_EQ(db_.Select("SELECT Index FROM ClipTable WHERE Index > 28 ORDER BY Index"),
            (Rows{{Cell("29")}, {Cell("30")}}));
}

TEST_F(ClipQueryTest, LiveResultIsEditedInPlace) {
  db_.Select("SELECT Index, Title FROM ClipTable WHERE ParentId = 2 ORDER BY Index");
  // The edit below reaches ClipTable only if the result is live; on a canned result the final
  // query would still find the old title.
  ASSERT_TRUE(db_.statement->Query().LiveResult);
  TDataCursor& live = *db_.result;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(live.GetRecordSize()));
  live.SetToBegin();
  ASSERT_EQ(live.GetNextRecord(record), 0);
  ASSERT_EQ(live.GetCurrentRecord(record, true), 0);
  const std::string title = "edited";
  std::vector<std::uint8_t> value(title.begin(), title.end());
  // Title holds 40 characters, and the field's value takes one byte more, so the text is padded
  // with zeros to 41.
  value.resize(41, 0);
  live.PutField(2, record, std::span<const std::uint8_t>(value));
  live.ModifyRecord(record, true, true, false);
  // The first row with ParentId 2 is Index 2, so the table itself is asked for that row to show
  // that the write went through.
  EXPECT_EQ(db_.Select("SELECT Title FROM ClipTable WHERE Index = 2 TOP 5"),
            (Rows{{Cell("edited")}}));
}

// A canned result is read without its table's lock: a walk carries on in step with the
// cursor's own writes, forward to the end and back to the start.
TEST_F(ClipQueryTest, CannedResultWalkFollowsItsOwnWrites) {
  enum class Write { kModify, kDelete, kAppend };
  const struct {
    const char* name;
    Write write;
    const char* stands_on;  // the row the write leaves current: a deleted one's successor
  } cases[] = {{"title changed", Write::kModify, "10"},
               {"current row deleted", Write::kDelete, "14"},
               {"row appended", Write::kAppend, "10"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The same SELECT gives a live result in the test above, so a canned one has to be asked for.
    // Each case runs it anew: the append case again finds 10 as its third row, although the case
    // before deleted it from its own result.
    db_.request_live = false;
    db_.Select("SELECT Index, Title FROM ClipTable WHERE ParentId = 2 ORDER BY Index");
    ASSERT_FALSE(db_.statement->Query().LiveResult);
    TDataCursor& canned = *db_.result;
    std::vector<std::uint8_t> record(static_cast<std::size_t>(canned.GetRecordSize()));
    canned.SetToBegin();
    // ParentId 2 gives 2, 6, 10, 14, 18, 22, 26, 30; three steps stop at 10, with rows on both
    // sides for the walks that follow.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(canned.GetNextRecord(record), 0);
    ASSERT_EQ(canned.GetCurrentRecord(record, true), 0);
    ASSERT_EQ(FieldText(canned, 1, record), Cell("10"));
    const std::string title = "edited";
    std::vector<std::uint8_t> value(title.begin(), title.end());
    value.resize(41, 0);
    switch (row.write) {
      case Write::kModify:
        canned.PutField(2, record, std::span<const std::uint8_t>(value));
        canned.ModifyRecord(record, true, false, false);
        break;
      case Write::kDelete:
        canned.DeleteRecord(record, false);
        break;
      case Write::kAppend: {
        // InitRecord prepares the new record before two of its fields are put, and a separate
        // buffer keeps the current row's bytes apart from it.
        std::vector<std::uint8_t> added(record.size());
        canned.InitRecord(added);
        const std::uint8_t index[4] = {0xE8, 0x03, 0, 0};  // 1000, after every clip
        canned.PutField(1, added, std::span<const std::uint8_t>(index));
        canned.PutField(2, added, std::span<const std::uint8_t>(value));
        canned.AppendRecord(added, false, false, false, false, false);
        break;
      }
    }
    // The row is read again from the cursor, because the buffer may still hold the row as it was
    // before the write.
    ASSERT_EQ(canned.GetCurrentRecord(record, true), 0);
    EXPECT_EQ(FieldText(canned, 1, record), Cell(row.stands_on));
    const int current = std::stoi(row.stands_on);
    // The walk goes on from the row the write left current, with no repositioning, so that row
    // itself is not in the list. After the delete it stands on 14 and should give 18, 22, 26 and
    // 30.
    Rows after;
    while (canned.GetNextRecord(record) == 0) {
      after.push_back({FieldText(canned, 1, record), FieldText(canned, 2, record)});
    }
    // The forward loop has run off the end, so stepping back from there covers the whole result: 8
    // rows after the change, 7 after the delete, 9 after the append.
    Rows before;
    while (canned.GetPriorRecord(record) == 0) {
      before.push_back({FieldText(canned, 1, record), FieldText(canned, 2, record)});
    }
    std::reverse(before.begin(), before.end());
    // A new walk from the start is the reference for both halves, so a row that the interrupted
    // walk skipped or repeated shows as a difference.
    const Rows fresh = ReadRows(canned);
    EXPECT_EQ(before, fresh);
    Rows expected_after;
    for (const auto& fresh_row : fresh) {
      // Indexes are compared as numbers; as text, "6" would come after "10".
      if (std::stoi(fresh_row.at(0).value()) > current) expected_after.push_back(fresh_row);
    }
    EXPECT_EQ(after, expected_after);
    // The appended 1000 must come last, and in the other two cases the last row is still 30.
    EXPECT_EQ(fresh.back().at(0).value(), row.write == Write::kAppend ? "1000" : "30");
  }
}

TEST_F(ClipQueryTest, PlanOfSingleTableQueries) {
  db_.statement = std::make_unique<TQueryStatement>(db_.directory);
  db_.statement->GeneratePlan = true;
  // ParentId = 1 can use ByParent and covers 1, 5, 9 and so on up to 29, which is 8 rows. No index
  // leads with Title, so the order needs a temporary one.
  db_.statement->Prepare("SELECT Title FROM ClipTable WHERE ParentId = 1 ORDER BY Title");
  db_.statement->Execute(db_.result);
  const std::vector<std::string>& lines = db_.statement->PlanLines;
  // One element can hold a line break, since the plan wraps long text with CR LF inside an entry.
  // The cost is 8 * 9 = 72 bytes of keys, and 40 % more makes 100.8, shown as 101.
  const std::vector<std::string> expected = {
      std::string(80, '='),
      "SQL statement (Executed with 4.30 Build 7)",
      std::string(80, '='),
      "",
      "SELECT Title FROM ClipTable WHERE ParentId = 1 ORDER BY Title",
      "",
      "Tables Involved",
      "---------------",
      "",
      "ClipTable (ClipTable) table opened shared, has 30 rows",
      "",
      "Result Set Generation",
      "---------------------",
      "",
      "Result set will be canned",
      "",
      "Result set will consist of one or more rows",
      "",
      "Result set will be ordered by the following column(s) using a case-sensitive\r\n"
      "temporary index:",
      "",
      "Title ASC",
      "",
      "WHERE Clause Execution",
      "----------------------",
      "",
      "The expression:",
      "",
      "ParentId = 1",
      "",
      // 8 keys of ByParent (1 + 4 value bytes and a 4-byte RecordID each) plus 40 % to read them.
      "is OPTIMIZED, covers 8 rows or index keys, costs 101 bytes, and will be applied\r\nto the "
      "ClipTable table (ClipTable) before any joins",
      ""};
  // Checked before the loop so that a short plan fails here instead of being indexed past its end.
  ASSERT_GE(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i], expected[i]);
  }
  // Only the first 25 characters are compared, up to and including the space after "in"; the
  // elapsed time that follows differs from run to run.
  EXPECT_EQ(lines[lines.size() - 2].substr(0, 25), ">>>>> 8 rows affected in ");
}

// The plan of a statement, without its footer (the time varies).
std::vector<std::string> PlanOf(QueryDatabase& db, const std::string& sql) {
  db.statement = std::make_unique<TQueryStatement>(db.directory);
  db.statement->GeneratePlan = true;
  db.statement->Prepare(sql);
  db.statement->Execute(db.result);
  // A copy, because the trimming below must leave the statement's own lines as they are.
  std::vector<std::string> lines = db.statement->PlanLines;
  // The last three entries are the footer. A plan shorter than that is returned whole, so the
  // caller's comparison shows what it held.
  if (lines.size() >= 3) lines.resize(lines.size() - 3);
  return lines;
}

// Gives the opening entries for a statement short enough to stay on one line. The plan wraps
// longer SQL, so such a test has to write its header out.
std::vector<std::string> Header(const std::string& sql) {
  return {std::string(80, '='), "SQL statement (Executed with 4.30 Build 7)",
          std::string(80, '='), "", sql, ""};
}

// Appends the parts in the order given, so that a test can put a shared header before its own
// lines. It has nothing to do with SQL joins.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

// Rating has no index, so the condition is tested on each candidate row and the plan gives no
// cost, unlike the ParentId condition above.
TEST_F(ClipQueryTest, PlanOfAQueryWithoutAnIndex) {
  const std::string sql = "SELECT Title, Rating FROM ClipTable WHERE Rating = 3 ORDER BY Rating";
  EXPECT_EQ(PlanOf(db_, sql),
            Join({Header(sql),
                  {"Tables Involved", "---------------", "",
                   "ClipTable (ClipTable) table opened shared, has 30 rows", "",
                   "Result Set Generation", "---------------------", "",
                   "Result set will be canned", "",
                   "Result set will consist of one or more rows", "",
                   "Result set will be ordered by the following column(s) using a case-sensitive\r\n"
                   "temporary index:",
                   "", "Rating ASC", "",
                   "WHERE Clause Execution", "----------------------", "",
                   "The expression:", "", "Rating = 3", "",
                   "is UN-OPTIMIZED and will be applied to each candidate row in the ClipTable "
                   "table\r\n(ClipTable) as the result set is generated",
                   ""}}));
}

// With no WHERE clause the plan ends after the ordering. The grouping gets a temporary index even
// though ByParent covers ParentId, and that same index gives the result its order.
TEST_F(ClipQueryTest, PlanOfAGroupedQuery) {
  const std::string sql = "SELECT ParentId, COUNT(*) AS N FROM ClipTable GROUP BY ParentId";
  EXPECT_EQ(PlanOf(db_, sql),
            Join({Header(sql),
                  {"Tables Involved", "---------------", "",
                   "ClipTable (ClipTable) table opened shared, has 30 rows", "",
                   "Result Set Generation", "---------------------", "",
                   "Result set will be canned", "",
                   "Result set will consist of one or more grouped rows", "",
                   "Result set will be grouped by the following column(s) using a temporary index:",
                   "", "ParentId", "",
                   "Result set will be ordered by the temporary index created for the grouping",
                   ""}}));
}

TEST_F(ClipQueryTest, PlanOfAJoin) {
  // Two rows against the 30 of ClipTable; the plan reports both counts.
  db_.CreateTable("GroupTable", {{"Id", classlib::ftInteger}, {"Name", classlib::ftString, 20}},
                  {{"", {1}, true}}, {{"1", "one"}, {"2", "two"}});
  const std::string sql =
      "SELECT c.Title, g.Name FROM ClipTable c INNER JOIN GroupTable g ON c.ParentId = g.Id";
  // The SQL is 84 characters long, so the plan breaks it before g.Id and Header does not fit. The
  // declared order starts from ClipTable, while the optimized order has GroupTable as the driver,
  // so both orderings appear in the text.
  const std::vector<std::string> expected = Join(
      {{std::string(80, '='), "SQL statement (Executed with 4.30 Build 7)", std::string(80, '='),
        "",
        "SELECT c.Title, g.Name FROM ClipTable c INNER JOIN GroupTable g ON c.ParentId =\r\ng.Id",
        ""},
       {"Tables Involved", "---------------", "",
        "ClipTable (c) table opened shared, has 30 rows",
        "GroupTable (g) table opened shared, has 2 rows", "",
        "Result Set Generation", "---------------------", "",
        "Result set will be canned", "",
        "Result set will consist of one or more rows", "",
        "Join Ordering", "-------------", "",
        "The driver table is the ClipTable table (c)\r\n\r\nThe ClipTable table (c) is joined to "
        "the GroupTable table (g) with the INNER\r\nJOIN expression:\r\n\r\nc.ParentId = g.Id",
        "",
        "Optimizer will attempt to re-order the joins to a more optimal order",
        "Use the NOJOINOPTIMIZE clause at the end of the SQL statement to force the\r\n"
        "optimizer to leave the joins in their declared order",
        "",
        "Optimized Join Ordering", "-----------------------", "",
        "The driver table is the GroupTable table (g)\r\n\r\nThe GroupTable table (g) is joined "
        "to the ClipTable table (c) with the INNER\r\nJOIN expression:\r\n\r\nc.ParentId = g.Id",
        "",
        "Join Execution", "--------------", "",
        "Costs ARE NOT being taken into account when executing this join",
        "Use the JOINOPTIMIZECOSTS clause at the end of the SQL statement to force the\r\n"
        "optimizer to consider costs when optimizing this join",
        "",
        "The expression:", "", "c.ParentId = g.Id", "", "is OPTIMIZED", ""}});
  EXPECT_EQ(PlanOf(db_, sql), expected);
}

// Oracle 1: the rows a cursor filter shows are the rows SELECT * ... WHERE gives.
TEST_F(ClipQueryTest, CursorFilterAgreesWithSelectWhere) {
  // The conditions cover an indexed field, an OR in which row 10 qualifies by title3 despite its
  // NULL Rating, a negated NULL test within a range (18 rows less 5, 10, 15 and 20 leave 14), and
  // a pattern that only title1 matches, at rows 1, 8, 15, 22 and 29.
  const char* const conditions[] = {"ParentId = 2", "Rating > 4 OR Title = 'title3'",
                                    "NOT (Rating IS NULL) AND Index BETWEEN 3 AND 20",
                                    "Title LIKE 'title1%'"};
  for (const char* condition : conditions) {
    SCOPED_TRACE(condition);
    TDataCursor cursor(db_.directory);
    cursor.Open("ClipTable", false);
    TCursorFilters& filters = TCursorFilters::Of(cursor);
    TFilter& filter =
        filters.AddFilter(nullptr, condition, nullptr, nullptr, false, true, false, false);
    // Adding the filter and activating it are separate steps; the rows are read only after both.
    filters.ActivateFilter(&filter);
    Rows filtered = ReadRows(cursor);
    // TOP 1000000 is far above 30 rows, so it drops none; it is there to get a canned result,
    // which the check below confirms.
    Rows selected = db_.Select(std::string("SELECT * FROM ClipTable WHERE ") + condition +
                               " TOP 1000000");
    EXPECT_FALSE(db_.statement->Query().LiveResult);
    // Sorting both sides leaves the order out of the comparison, but a missing or repeated row
    // still shows.
    std::ranges::sort(filtered);
    std::ranges::sort(selected);
    EXPECT_EQ(filtered, selected);
  }
}

// Oracle 2: a live result shows the rows of its canned form.
TEST_F(ClipQueryTest, LiveResultAgreesWithCannedForm) {
  // The first query adds a computed column and the second an order; both must still come out live.
  // In the second, ParentId <> 3 leaves out 3, 7 and so on up to 27, so 23 rows remain.
  const char* const queries[] = {"SELECT Index, Title, Rating + 1 AS r FROM ClipTable WHERE Rating < 6",
                                 "SELECT * FROM ClipTable WHERE ParentId <> 3 ORDER BY Index"};
  for (const char* query : queries) {
    SCOPED_TRACE(query);
    Rows live = db_.Select(query);
    EXPECT_TRUE(db_.statement->Query().LiveResult);
    // The same text with a TOP that cuts nothing off gives the canned form.
    Rows canned = db_.Select(std::string(query) + " TOP 1000000");
    EXPECT_FALSE(db_.statement->Query().LiveResult);
    // Nothing is sorted here, so the two forms must agree in row order as well, even for the query
    // without ORDER BY.
    EXPECT_EQ(live, canned);
  }
}

}  // namespace
}  // namespace dbe::testing
