// SELECT over single tables: the statement kinds and grammar errors, filters, ordering, TOP,
// DISTINCT, aggregates and grouping, result naming, live results.
#include <string>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

// Runs each statement against the same two small tables, which SetUp builds anew for every test,
// so a setting such as request_live changed in one test does not carry over to the next.
class SelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected values below are worked out from these five rows. NULL stands once in amount
    // (id 2) and once in name (id 4), alpha comes twice, and the amounts add up to 130, so
    // changing a row changes the results of several tests.
    db_.CreateTable("t",
                    {{"id", classlib::ftInteger}, {"name", classlib::ftString, 20},
                     {"grp", classlib::ftInteger}, {"amount", classlib::ftInteger}},
                    {{"", {1}, true}, {"ByName", {2}}},
                    {{"1", "alpha", "1", "10"},
                     {"2", "beta", "1", std::nullopt},
                     {"3", "gamma", "2", "30"},
                     {"4", std::nullopt, "2", "40"},
                     {"5", "alpha", "3", "50"}});
    // With no rows at all, this table shows what an aggregate gives when nothing is fed to it.
    db_.CreateTable("empty", {{"x", classlib::ftInteger}}, {}, {});
  }
  QueryDatabase db_;
};

// Builds the expected rows of a one-column result, where a nullptr stands for SQL NULL and so
// differs from an empty string.
Rows Column(std::initializer_list<const char*> values) {
  Rows rows;
  for (const char* value : values) {
    rows.push_back({value == nullptr ? Cell() : Cell(value)});
  }
  return rows;
}

// The whole message is compared, so the list of keywords and its order are part of what the test
// fixes.
TEST_F(SelectTest, MisspeltStatementKeywordNamesEveryStatement) {
  EXPECT_EQ(db_.ErrorOf("SELEKT * FROM t"),
            "Expected SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, DROP, RENAME, EMPTY, "
            "OPTIMIZE, EXPORT, IMPORT, VERIFY, REPAIR, UPGRADE, START, ROLLBACK, or COMMIT but "
            "instead found SELEKT in SQL statement");
}

TEST_F(SelectTest, GrammarErrors) {
  // The position of a word decides its error: TOP is refused once NOJOINOPTIMIZE has been read,
  // and straight after SELECT it passes as a select item, so the complaint is about the 10. A
  // semicolon ends the statement, and any word after it is an error.
  struct Case {
    const char* sql;
    const char* message;
  } const cases[] = {
      {"SELECT id FROM t WHERE", "Missing expression in SELECT SQL statement"},
      {"SELECT * FROM t a, t a", "Duplicate table or table correlation name a in SELECT SQL statement"},
      {"SELECT * FROM t x FULL JOIN t y ON x.id=y.id",
       "Expected end of statement but instead found FULL in SELECT SQL statement"},
      {"SELECT * FROM t NOJOINOPTIMIZE TOP 10",
       "Expected end of statement but instead found TOP in SELECT SQL statement"},
      {"SELECT TOP 10 * FROM t", "Expected FROM but instead found 10 in SELECT SQL statement"},
      {"SELECT id FROM t; x", "Expected end of statement but instead found x in SELECT SQL statement"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    EXPECT_EQ(db_.ErrorOf(row.sql), row.message);
  }
}

// Row 2 fails amount > 20 because its amount is NULL. DISTINCT folds the two alphas into one, and
// NULL sorts ahead of the names. In the last query LIKE gives ids 1 and 5 and IN gives 3 and 4,
// with a closing semicolon allowed.
TEST_F(SelectTest, WhereOrderTopAndDistinct) {
  EXPECT_EQ(db_.Select("SELECT id FROM t WHERE amount > 20 ORDER BY id DESC"),
            Column({"5", "4", "3"}));
  EXPECT_EQ(db_.Select("SELECT id FROM t ORDER BY id DESC TOP 1"), Column({"5"}));
  EXPECT_EQ(db_.Select("SELECT DISTINCT name FROM t ORDER BY name"),
            Column({nullptr, "alpha", "beta", "gamma"}));
  EXPECT_EQ(db_.Select("SELECT id FROM t WHERE name LIKE 'a%' OR grp IN (2);"),
            Column({"1", "3", "4", "5"}));
}

TEST_F(SelectTest, AggregatesAndGroups) {
  // Without GROUP BY an aggregate still gives one row over no input: COUNT is 0, while SUM is
  // NULL.
  EXPECT_EQ(db_.Select("SELECT COUNT(*) FROM empty"), Column({"0"}));
  EXPECT_EQ(db_.ColumnNames(), std::vector<std::string>{"Count Of *"});
  EXPECT_EQ(db_.Select("SELECT SUM(x) FROM empty"), Column({nullptr}));
  // Group 1 sums to 10, its NULL being skipped, and HAVING drops it.
  EXPECT_EQ(db_.Select("SELECT grp, COUNT(amount), SUM(amount) FROM t GROUP BY grp "
                       "HAVING SUM(amount) > 20"),
            (Rows{{"2", "2", "70"}, {"3", "1", "50"}}));
  EXPECT_EQ(db_.Select("SELECT SUM(amount) * 2 FROM t"), Column({"260"}));
  // AVG divides by the four amounts that are not NULL: 130 / 4 is 32.5, expected here as 32.
  // Counting the NULL row would give 26.
  EXPECT_EQ(db_.Select("SELECT MIN(name), MAX(amount), AVG(amount) FROM t"),
            (Rows{{"alpha", "50", "32"}}));
}

TEST_F(SelectTest, RunningSumTotalsTheGroupsInResultOrder) {
  EXPECT_EQ(db_.Select("SELECT grp, SUM(amount), RUNSUM(amount) FROM t GROUP BY grp"),
            (Rows{{"1", "10", "10"}, {"2", "70", "80"}, {"3", "50", "130"}}));
  EXPECT_EQ(db_.ColumnNames(),
            (std::vector<std::string>{"grp", "Sum Of amount", "Running Sum Of amount"}));
  // Turning the order round changes the totals themselves: 50, then 50 + 70 = 120, then 130.
  EXPECT_EQ(db_.Select("SELECT grp, RUNSUM(amount) FROM t GROUP BY grp ORDER BY grp DESC"),
            (Rows{{"3", "50"}, {"2", "120"}, {"1", "130"}}));
  // The totals are taken before HAVING drops a group.
  EXPECT_EQ(db_.Select("SELECT grp, SUM(amount), RUNSUM(amount) FROM t GROUP BY grp "
                       "HAVING SUM(amount) > 20"),
            (Rows{{"2", "70", "80"}, {"3", "50", "130"}}));
  // A group without values keeps NULL until a total exists.
  EXPECT_EQ(db_.Select("SELECT name, RUNSUM(amount) FROM t GROUP BY name ORDER BY name"),
            (Rows{{Cell(), "40"}, {"alpha", "100"}, {"beta", "100"}, {"gamma", "130"}}));
}

// Repeats get _1, _2 in select-list order. RecordID gets a suffix at its first use, so that name
// counts as taken already.
TEST_F(SelectTest, ResultNamesAreMadeUnique) {
  db_.Select("SELECT name, name, name, id AS RecordID, COUNT(*) c FROM t GROUP BY name");
  EXPECT_EQ(db_.ColumnNames(),
            (std::vector<std::string>{"name", "name_1", "name_2", "RecordID_1", "c"}));
}

TEST_F(SelectTest, PreparationErrors) {
  // A column number in ORDER BY or GROUP BY counts from 1 through the select list, so with two
  // columns both 0 and 3 are refused.
  struct Case {
    const char* sql;
    const char* message;
  } const cases[] = {
      {"SELECT id, SUM(amount) FROM t",
       "Invalid use of aggregate function(s), the necessary GROUP BY clause is missing in "
       "SELECT SQL statement"},
      {"SELECT SUM(amount) + id FROM t",
       "Invalid use of non-aggregated column in expression in SELECT SQL statement"},
      {"SELECT id FROM t HAVING id > 1",
       "A GROUP BY clause must exist in order to use the HAVING clause in SELECT SQL statement"},
      {"SELECT id, name FROM t ORDER BY 3",
       "Expected column number but instead found 3 in SELECT SQL statement"},
      {"SELECT id, name FROM t ORDER BY 0",
       "Expected column number but instead found 0 in SELECT SQL statement"},
      {"SELECT grp, COUNT(*) FROM t GROUP BY 3",
       "Expected column number but instead found 3 in SELECT SQL statement"},
      {"SELECT id FROM t ORDER BY nosuch",
       "Expected column name but instead found nosuch in SELECT SQL statement"},
      {"SELECT grp, COUNT(*) FROM t GROUP BY nosuch",
       "Expected column name but instead found nosuch in SELECT SQL statement"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    EXPECT_EQ(db_.ErrorOf(row.sql), row.message);
  }
}

// A repeat count that only the row knows, or one past the guard, gives a column of the length
// no one knows before evaluation (512 characters): the value is never cut to the length of the
// repeated text.
TEST_F(SelectTest, RepeatedTextsAreNotCutToTheRepeatedText) {
  // Row 1 has amount 10, so the text is ten times "ab", 20 characters.
  std::string twenty;
  for (int i = 0; i < 10; ++i) twenty += "ab";
  // 256 times "ab" fills the 512 characters of the column exactly.
  std::string longest;
  for (int i = 0; i < 256; ++i) longest += "ab";
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live ? "live" : "canned");
    db_.request_live = live;
    EXPECT_EQ(db_.Select("SELECT REPEAT('ab', amount), LENGTH(REPEAT('ab', amount)), "
                         "REPEAT('ab', amount) || 'Z' FROM t WHERE id = 1"),
              (Rows{{twenty, "20", twenty + "Z"}}));
    // The full text would have 1,200,000 characters; what comes back is its first 512.
    EXPECT_EQ(db_.Select("SELECT REPEAT('ab', 600000) FROM t WHERE id = 1"), (Rows{{longest}}));
    EXPECT_EQ(db_.Select("SELECT REPEAT('ab', 3) FROM t WHERE id = 1"), Column({"ababab"}));
  }
}

// The operands hold duplicates, as grp is 1, 1, 2, 2, 3, yet each result lists a value once.
// EXCEPT takes 1 to 3 from ids 1 to 5 and leaves 4 and 5.
TEST_F(SelectTest, SetOperations) {
  EXPECT_EQ(db_.Select("SELECT grp FROM t UNION SELECT id FROM t WHERE id < 3 ORDER BY 1"),
            Column({"1", "2", "3"}));
  EXPECT_EQ(db_.Select("SELECT grp FROM t INTERSECT SELECT id FROM t WHERE id > 2"),
            Column({"3"}));
  EXPECT_EQ(db_.Select("SELECT id FROM t EXCEPT SELECT grp FROM t ORDER BY 1"),
            Column({"4", "5"}));
  // The subquery yields groups 2 and 3, so id 3 is included through its group although its own
  // amount is only 30.
  EXPECT_EQ(db_.Select("SELECT id FROM t WHERE grp IN (SELECT grp FROM t WHERE amount >= 40)"),
            Column({"3", "4", "5"}));
}

// TOP without an ordering, grouping or DISTINCT that needs the whole result stops the scan once
// its rows are made: it reads a small part of what the full scan reads, and gives its first rows.
TEST(SelectTopTest, TopWithoutOrderingStopsReadingOnceItsRowsAreMade) {
  QueryDatabase db;
  Rows rows;
  // The 100-character text makes the rows wide enough for a full scan to stand out clearly in the
  // byte count.
  for (int i = 1; i <= 20000; ++i) rows.push_back({std::to_string(i), std::string(100, 'a')});
  db.CreateTable("big", {{"k", classlib::ftInteger}, {"s", classlib::ftString, 100}}, {}, rows);
  // Returns the growth of a process-wide counter and hands the rows back through result, so any
  // other reading done meanwhile would be counted too.
  const auto bytes_read = [&](const std::string& sql, Rows& result) {
    const std::int64_t before = BytesReadByProcess();
    result = db.Select(sql);
    return BytesReadByProcess() - before;
  };
  Rows all;
  const std::int64_t full = bytes_read("SELECT k FROM big", all);
  ASSERT_EQ(all.size(), 20000u);
  Rows top;
  const std::int64_t few = bytes_read("SELECT k FROM big TOP 5", top);
  EXPECT_EQ(top, Rows(all.begin(), all.begin() + 5));
  // Shows that the full scan really read the 2,000,000 bytes of text; without this, the ratio
  // below would prove little.
  EXPECT_GT(full, 20000 * 100);
  EXPECT_LT(few * 10, full);
}

}  // namespace
}  // namespace dbe::testing
