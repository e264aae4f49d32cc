// INSERT, UPDATE and DELETE through the statement handle: what preparation finds, the grammar
// and binding errors, rows written and affected, parameters, updates of the walked index, the
// statement's own transaction with its commit interval, failures part-way and cancels.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_directory_locks.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/sql/node_values.h"
#include "query_fixture.h"
#include "support/scoped_file_size_limit.h"

namespace dbe::testing {
namespace {

class DataChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.CreateTable("t",
                    {{"id", classlib::ftInteger}, {"name", classlib::ftString, 20},
                     {"grp", classlib::ftInteger}},
                    {{"", {1}, true}, {"ByGrp", {3}}},
                    {{"1", "alpha", "1"}, {"2", "beta", "1"}, {"3", "gamma", "2"}});
    db_.CreateTable("u", {{"k", classlib::ftInteger}, {"label", classlib::ftString, 20}}, {},
                    {{"1", "one"}, {"3", "three"}, {"9", "nine"}});
  }
  Rows All() { return db_.Select("SELECT id, name, grp FROM t ORDER BY id"); }
  QueryDatabase db_;
};

TEST_F(DataChangeTest, PreparationNamesKindTableAndMarkers) {
  struct Case {
    const char* sql;
    std::uint8_t type;
    std::size_t markers;
  } const cases[] = {
      {"INSERT INTO t VALUES (1, 'x', 2)", kStatementInsert, 0},
      {"INSERT INTO t (id, name) VALUES (?, ?)", kStatementInsert, 2},
      {"UPDATE t SET grp = ? WHERE id = ? OR name = ?", kStatementUpdate, 3},
      {"DELETE FROM t WHERE grp = ?", kStatementDelete, 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    TQueryStatement statement(db_.directory);
    statement.Prepare(row.sql);
    EXPECT_EQ(statement.StatementType, row.type);
    EXPECT_EQ(statement.ParamCount(), row.markers);
    EXPECT_EQ(statement.TableName, "t");
  }
}

TEST_F(DataChangeTest, GrammarAndBindingErrors) {
  struct Case {
    const char* sql;
    const char* message;
  } const cases[] = {
      {"INSERT INTO t VALUES (1, 'x')",
       "The number of columns must match match the number of values in INSERT SQL statement"},
      {"INSERT INTO t (id, u.k) VALUES (1, 2)",
       "Only columns from the table being updated can be assigned a value in INSERT SQL "
       "statement"},
      {"INSERT t VALUES (1)", "Expected INTO but instead found t in INSERT SQL statement"},
      // VALUES has no row to read a column from.
      {"INSERT INTO t VALUES (1, name, 2)",
       "Expected constant value but instead found name in INSERT SQL statement"},
      {"INSERT INTO t (id, grp) VALUES (?, grp + 1)",
       "Expected constant value but instead found grp in INSERT SQL statement"},
      {"INSERT INTO t (id) 5", "Expected VALUES or SELECT but instead found 5 in INSERT SQL "
                               "statement"},
      {"UPDATE t SET grp = 1 FROM u WHERE id = 1",
       "Expected UPDATE table name but instead found u WHERE in UPDATE SQL statement"},
      {"UPDATE t x SET grp = 1 FROM t y WHERE id = 1",
       "Expected UPDATE table correlation name but instead found y WHERE in UPDATE SQL "
       "statement"},
      {"UPDATE t SET u.k = 1 FROM t INNER JOIN u ON t.id = u.k",
       "Only columns from the table being updated can be assigned a value in UPDATE SQL "
       "statement"},
      {"DELETE FROM t t2, u t2", "Duplicate table or table correlation name t2 in DELETE SQL "
                                 "statement"},
      {"DELETE t", "Expected FROM but instead found t in DELETE SQL statement"},
      {"DELETE FROM t COMMIT SOON",
       "Expected INTERVAL and/or FLUSH but instead found SOON in DELETE SQL statement"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    EXPECT_EQ(db_.ErrorOf(row.sql), row.message);
  }
  EXPECT_EQ(All().size(), 3u);
}

TEST_F(DataChangeTest, CommitClausesAndInsertSource) {
  TQueryStatement statement(db_.directory);
  statement.Prepare("INSERT INTO t (id, name) SELECT k + 10, label FROM u COMMIT INTERVAL 100");
  TDataQuery& query = statement.Query();
  ASSERT_EQ(query.SubQueries.size(), 1u);
  EXPECT_EQ(query.SubQueries.front()->Role, kRoleInsertSource);
  EXPECT_EQ(query.CommitInterval, 100);
  EXPECT_TRUE(query.HasCommitInterval);
  statement.Prepare("DELETE FROM t COMMIT FLUSH");
  EXPECT_TRUE(statement.Query().CommitFlush);
  EXPECT_FALSE(statement.Query().HasCommitInterval);
  statement.Prepare("UPDATE t SET grp = 1 FROM t INNER JOIN u ON t.id = u.k WHERE u.k = 3");
  EXPECT_EQ(statement.Query().SourceTables.size(), 2u);
  EXPECT_EQ(statement.Query().JoinExpressions.size(), 1u);
}

TEST_F(DataChangeTest, RowsWrittenAndAffected) {
  EXPECT_EQ(db_.Change("INSERT INTO t VALUES (4, 'delta', 3)"), 1);
  EXPECT_EQ(db_.Change("INSERT INTO t (name, id) VALUES ('eps' + 'ilon', 5)"), 1);
  EXPECT_EQ(db_.Change("INSERT INTO t (id, name, grp) SELECT k + 10, label, 7 FROM u WHERE k > 1"),
            2);
  EXPECT_EQ(db_.Change("UPDATE t SET name = UPPER(name), grp = grp + 1 WHERE grp = 1"), 2);
  EXPECT_EQ(db_.Change("UPDATE t SET grp = 0 WHERE id = 99"), 0);
  EXPECT_EQ(db_.Change("DELETE FROM t WHERE grp = 7 AND id > 15"), 1);
  EXPECT_EQ(All(), (Rows{{"1", "ALPHA", "2"},
                         {"2", "BETA", "2"},
                         {"3", "gamma", "2"},
                         {"4", "delta", "3"},
                         {"5", "epsilon", std::nullopt},
                         {"13", "three", "7"}}));
  EXPECT_EQ(db_.Change("DELETE FROM t"), 6);
  EXPECT_TRUE(All().empty());
}

TEST_F(DataChangeTest, UpdateAndDeleteThroughJoins) {
  EXPECT_EQ(db_.Change("UPDATE t SET name = u.label FROM t INNER JOIN u ON t.id = u.k"), 2);
  EXPECT_EQ(db_.Change("DELETE FROM t INNER JOIN u ON t.id = u.k WHERE u.label = 'three'"), 1);
  EXPECT_EQ(All(), (Rows{{"1", "one", "1"}, {"2", "beta", "1"}}));
}

// A statement's reads of a table form one batch that keeps the table's read lock between rows;
// the statement's own writes give it up, and none stays held once the statement ends.
TEST_F(DataChangeTest, StatementsLeaveNoReadLockBehind) {
  // A lock the statement left would refuse the other session at once instead of waiting.
  db_.engine.ReadLockRetryCount = db_.engine.WriteLockRetryCount = 2;
  db_.engine.ReadLockWaitTime = db_.engine.WriteLockWaitTime = 0;
  db_.engine.MaxReadLockCount = 1;  // a batch keeps its lock for the whole scan
  TDataDirectory other(*db_.engine.CreateSession(), db_.dir.str() + "/", "db");
  TDataTableLocks& theirs = other.Locks()->GetTableLocks("t");
  const struct {
    const char* sql;
    std::int32_t rows;  // affected, or read for a SELECT
  } cases[] = {
      {"SELECT id, name FROM t WHERE grp >= 1", 3},
      {"UPDATE t SET grp = 0 WHERE id = 99", 0},
      {"UPDATE t SET grp = grp + 1 WHERE grp >= 1", 3},
      {"INSERT INTO t (id, name, grp) SELECT id + 10, name, grp FROM t", 3},
      {"DELETE FROM t WHERE id > 10", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const bool select = std::string_view(c.sql).starts_with("SELECT");
    EXPECT_EQ(select ? static_cast<std::int32_t>(db_.Select(c.sql).size()) : db_.Change(c.sql),
              c.rows);
    EXPECT_TRUE(theirs.WriteLock(true)) << "the other session writes";
    theirs.WriteUnlock(true);
  }
}

// The rows' locks come in runs ahead of the writes: a row another session holds still stops
// UPDATE and DELETE with the record lock error, and what the statement locked is all given back.
TEST_F(DataChangeTest, ARowAnotherSessionHoldsStopsTheChangeAndEveryLockComesBack) {
  TDataSession& other_session = *db_.engine.CreateSession();
  other_session.SetLockRetryCount(1);
  db_.session.SetLockRetryCount(1);
  db_.session.SetLockWaitTime(1);
  TDataDirectory other(other_session, db_.dir.str() + "/", "db");
  TDataTable theirs(other, "t");
  theirs.Open(false, true);
  for (const char* sql : {"UPDATE t SET grp = grp + 1 WHERE id >= 1", "DELETE FROM t"}) {
    SCOPED_TRACE(sql);
    theirs.LockRecord(2);
    try {
      db_.Change(sql);
      ADD_FAILURE() << "the held row did not stop the statement";
    } catch (const ELEDRAEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), LEDRA_RECLOCKFAILED);
    }
    theirs.UnlockRecord(2);
    EXPECT_EQ(All().size(), 3U);
    for (std::int32_t slot = 1; slot <= 3; ++slot) {
      theirs.LockRecord(slot);
      theirs.UnlockRecord(slot);
    }
  }
  EXPECT_EQ(db_.Change("UPDATE t SET grp = 7 WHERE id >= 2"), 2);
  for (std::int32_t slot = 1; slot <= 3; ++slot) {
    theirs.LockRecord(slot);
    theirs.UnlockRecord(slot);
  }
}

TEST_F(DataChangeTest, ParametersBindInMarkerOrder) {
  TQueryStatement statement(db_.directory);
  statement.Prepare("UPDATE t SET name = ? WHERE id = ? OR grp = ?");
  ASSERT_EQ(statement.ParamCount(), 3u);
  std::vector<std::unique_ptr<TExpToken>> values;
  values.push_back(std::make_unique<TExpToken>());
  values.back()->DataType = kDataTypeString;
  SetNodeText(*values.back(), "bound");
  values.push_back(std::make_unique<TExpToken>());
  values.back()->DataType = kDataTypeInteger;
  values.back()->SetDataSize(4);
  WriteInteger(*values.back(), 3);
  TDataCursor* none = nullptr;
  // Only two values: the third marker stays NULL and matches nothing.
  ASSERT_TRUE(statement.Execute(none, values));
  EXPECT_EQ(statement.RowsAffected, 1);
  EXPECT_EQ(All()[2], (std::vector<Cell>{"3", "bound", "2"}));
  WriteInteger(*values.back(), 1);
  ASSERT_TRUE(statement.Execute(none, values));
  EXPECT_EQ(All()[0], (std::vector<Cell>{"1", "bound", "1"}));
}

// The checks of the bound values run again whenever the values' types differ from those that
// last passed; a text for a date column is read as a date at every execution.
TEST_F(DataChangeTest, RepeatedExecutionsCheckEachNewTypeOfValue) {
  db_.CreateTable("d", {{"n", classlib::ftInteger}, {"at", classlib::ftDateTime}},
                  {{"", {1}, true}}, {});
  TQueryStatement statement(db_.directory);
  statement.Prepare("INSERT INTO d (n, at) VALUES (?, ?)");
  const auto integer = [](std::int32_t value) {
    auto node = std::make_unique<TExpToken>();
    node->DataType = kDataTypeInteger;
    node->SetDataSize(4);
    WriteInteger(*node, value);
    return node;
  };
  const auto text = [](const char* value) {
    auto node = std::make_unique<TExpToken>();
    node->DataType = kDataTypeString;
    SetNodeText(*node, value);
    return node;
  };
  struct Row {
    const char* name;
    std::int32_t n;
    const char* at;  // nullptr: the number 7 is bound for the date
    bool refused;
  };
  const Row rows[] = {
      {"a text read as a date", 1, "2024-05-01 01:05 PM", false},
      {"another text of the same length", 2, "2024-06-02 02:10 PM", false},
      {"a text of another length", 3, "2024-07-03", false},
      {"a text that is no date", 4, "2024-99-99 01:05 PM", true},
      {"a number for a date", 5, nullptr, true},
      {"a text again after refusals", 6, "2024-08-04 03:15 PM", false},
  };
  TDataCursor* none = nullptr;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::unique_ptr<TExpToken>> values;
    values.push_back(integer(row.n));
    values.push_back(row.at != nullptr ? text(row.at) : integer(7));
    if (row.refused) {
      EXPECT_THROW(statement.Execute(none, values), ELEDRAEngineError);
    } else {
      EXPECT_TRUE(statement.Execute(none, values));
    }
  }
  EXPECT_EQ(db_.Select("SELECT n, at FROM d ORDER BY n"),
            (Rows{{"1", "2024-05-01 13:05"},
                  {"2", "2024-06-02 14:10"},
                  {"3", "2024-07-03 00:00"},
                  {"6", "2024-08-04 15:15"}}));
  // A condition compares the column with the text read as a date, at every execution.
  statement.Prepare("DELETE FROM d WHERE at = ?");
  for (const char* at : {"2024-06-02 02:10 PM", "2024-05-01 01:05 PM"}) {
    SCOPED_TRACE(at);
    std::vector<std::unique_ptr<TExpToken>> values;
    values.push_back(text(at));
    ASSERT_TRUE(statement.Execute(none, values));
    EXPECT_EQ(statement.RowsAffected, 1);
  }
  EXPECT_EQ(db_.Select("SELECT n FROM d ORDER BY n"), (Rows{{"3"}, {"6"}}));
}

// An expression over a marker is typed by the value bound: a value of another type is checked
// and typed again (a float sum is cut to the integer column), one that cannot be assigned is
// refused before anything is written.
TEST_F(DataChangeTest, ExpressionOverAMarkerFollowsTheBoundType) {
  TQueryStatement statement(db_.directory);
  statement.Prepare("UPDATE t SET grp = ? + 1 WHERE id = 1");
  struct Row {
    const char* name;
    TFieldDataType type;
    double value;
    bool refused;
    const char* grp;  // after the execution
  };
  const Row rows[] = {
      {"an integer", kDataTypeInteger, 5, false, "6"},
      {"another integer", kDataTypeInteger, 8, false, "9"},
      {"a float", kDataTypeFloat, 2.5, false, "3"},
      {"a large integer", kDataTypeLargeInt, 40, false, "41"},
      {"a boolean", kDataTypeBoolean, 1, true, "41"},
      {"an integer again", kDataTypeInteger, 2, false, "3"},
  };
  TDataCursor* none = nullptr;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::unique_ptr<TExpToken>> values;
    auto& value = values.emplace_back(std::make_unique<TExpToken>());
    value->DataType = row.type;
    value->SetDataSize(row.type == kDataTypeInteger ? 4 : row.type == kDataTypeBoolean ? 2 : 8);
    if (row.type == kDataTypeInteger) WriteInteger(*value, static_cast<std::int32_t>(row.value));
    if (row.type == kDataTypeLargeInt) WriteLargeInt(*value, static_cast<std::int64_t>(row.value));
    if (row.type == kDataTypeFloat) WriteFloat(*value, row.value);
    if (row.type == kDataTypeBoolean) WriteBoolean(*value, row.value != 0);
    if (row.refused) {
      EXPECT_THROW(statement.Execute(none, values), ELEDRAEngineError);
    } else {
      EXPECT_TRUE(statement.Execute(none, values));
    }
    EXPECT_EQ(All()[0], (std::vector<Cell>{"1", "alpha", row.grp}));
  }
}

// Values short and long (past what a write keeps on the stack for the conversion) are stored
// whole, and a text longer than its column is cut to the column's size.
TEST_F(DataChangeTest, TextsOfEveryLengthAreStoredWhole) {
  db_.CreateTable("w", {{"n", classlib::ftInteger}, {"s", classlib::ftString, 250}},
                  {{"", {1}, true}}, {});
  struct Row {
    const char* name;
    std::size_t length;
    std::size_t stored;
  };
  const Row rows[] = {
      {"empty", 0, 0},
      {"short", 5, 5},
      {"inside the stack room", 180, 180},
      {"at its end", 247, 247},
      {"past it", 248, 248},
      {"the column's size", 250, 250},
      {"past the column", 300, 250},
  };
  std::int32_t n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ++n;
    std::string text;
    for (std::size_t i = 0; i < row.length; ++i) text.push_back(static_cast<char>('a' + i % 26));
    ASSERT_EQ(db_.Change("INSERT INTO w (n, s) VALUES (" + std::to_string(n) + ", '" + text + "')"),
              1);
    const Rows stored = db_.Select("SELECT s FROM w WHERE n = " + std::to_string(n));
    ASSERT_EQ(stored.size(), 1u);
    if (row.stored == 0) {
      EXPECT_TRUE(!stored[0][0].has_value() || stored[0][0]->empty());
    } else {
      EXPECT_EQ(stored[0][0], text.substr(0, row.stored));
    }
  }
}

// A constant assigned to many rows in one statement leaves each row's bytes as one statement
// per row leaves them, whatever the rows held there before (long texts, short ones, NULL).
TEST_F(DataChangeTest, ConstantsAssignedToManyRowsStoreWhatOneRowAtATimeStores) {
  Rows rows;
  for (int n = 1; n <= 40; ++n) {
    const Cell text = n % 5 == 0 ? Cell{} : Cell{std::string(static_cast<std::size_t>(n % 23 + 1),
                                                             static_cast<char>('a' + n % 26))};
    rows.push_back({std::to_string(n), text, std::to_string(n * 7 % 11)});
  }
  const std::vector<ColumnSpec> columns = {
      {"n", classlib::ftInteger}, {"s", classlib::ftString, 24}, {"g", classlib::ftInteger}};
  db_.CreateTable("many", columns, {{"", {1}, true}, {"ByG", {3}}}, rows);
  db_.CreateTable("single", columns, {{"", {1}, true}, {"ByG", {3}}}, rows);
  struct Case {
    const char* name;
    const char* assignments;
  } const cases[] = {
      // In this order: each case meets the rows as the ones before left them.
      {"a short text over longer ones", "s = 'ab'"},
      {"beside an expression over every row's own value", "g = g + 1, s = 'x'"},
      {"a text and a number", "s = 'renamed', g = 4"},
      {"NULL", "s = NULL, g = NULL"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string set = std::string(" SET ") + row.assignments;
    ASSERT_EQ(db_.Change("UPDATE many" + set + " WHERE n >= 1"), 40);
    for (int n = 1; n <= 40; ++n) {
      ASSERT_EQ(db_.Change("UPDATE single" + set + " WHERE n = " + std::to_string(n)), 1);
    }
    EXPECT_EQ(StoredRecords(db_.directory, "many"), StoredRecords(db_.directory, "single"));
  }
}

// Beside constants, whose stored bytes the rows after the first take as they are, an expression
// is worked out from each row's own values.
TEST_F(DataChangeTest, AnExpressionBesideConstantsTakesEachRowsValues) {
  EXPECT_EQ(db_.Change("UPDATE t SET name = 'same', grp = grp + id WHERE id >= 1"), 3);
  EXPECT_EQ(All(), (Rows{{"1", "same", "2"}, {"2", "same", "3"}, {"3", "same", "5"}}));
  EXPECT_EQ(db_.Change("UPDATE t SET grp = id * 10, name = 'other' WHERE id >= 2"), 2);
  EXPECT_EQ(All(), (Rows{{"1", "same", "2"}, {"2", "other", "20"}, {"3", "other", "30"}}));
}

// An integer column plus, minus or times an integer constant is worked out from the row's
// stored bytes: the rows hold what the evaluation of a longer expression of the same value
// stores (NULLs, wrapping at 32 bits, every value read before any is written), whichever way
// the rows are walked.
TEST_F(DataChangeTest, IntegerStepsStoreWhatTheirEvaluationStores) {
  Rows rows;
  const Cell values[] = {"0", "-1", "7", "2147483647", "-2147483648", std::nullopt, "123456"};
  for (int n = 1; n <= 28; ++n) {
    rows.push_back({std::to_string(n), values[n % 7], values[(n / 7 + n) % 7], "1.5"});
  }
  const std::vector<ColumnSpec> columns = {{"n", classlib::ftInteger},
                                           {"g", classlib::ftInteger},
                                           {"h", classlib::ftInteger},
                                           {"x", classlib::ftFloat}};
  db_.CreateTable("steps", columns, {{"", {1}, true}, {"ByG", {2}}}, rows);
  db_.CreateTable("evaluated", columns, {{"", {1}, true}, {"ByG", {2}}}, rows);
  struct Case {
    const char* name;
    const char* step;
    const char* evaluated;  // the same values through the general evaluation
  } const cases[] = {
      // In this order: each case meets the rows as the ones before left them.
      {"plus", "g = g + 7", "g = g + 7 + 0"},
      {"minus", "g = g - 3", "g = g - 3 + 0"},
      {"the constant first", "h = 5 - h", "h = 5 - h + 0"},
      {"times", "g = 3 * g", "g = 3 * g + 0"},
      {"another column", "h = g + 1", "h = g + 1 + 0"},
      {"each other's old values", "g = h - 1, h = g + 2", "g = h - 1 + 0, h = g + 2 + 0"},
      {"into a float field", "x = g + 1", "x = g + 1 + 0"},
  };
  for (const char* where : {" WHERE n >= 1", " WHERE x <> 0"}) {
    for (const Case& row : cases) {
      SCOPED_TRACE(std::string(row.name) + where);
      ASSERT_EQ(db_.Change(std::string("UPDATE steps SET ") + row.step + where), 28);
      ASSERT_EQ(db_.Change(std::string("UPDATE evaluated SET ") + row.evaluated + where), 28);
      EXPECT_EQ(StoredRecords(db_.directory, "steps"),
                StoredRecords(db_.directory, "evaluated"));
    }
  }
  EXPECT_EQ(db_.Select("SELECT g, h, x FROM steps WHERE n = 5"),
            (Rows{{std::nullopt, std::nullopt, std::nullopt}}));
}

TEST_F(DataChangeTest, ValueThatCannotBeAssignedIsRefusedAtPreparation) {
  EXPECT_EQ(db_.ErrorOf("UPDATE t SET grp = 'many' WHERE id = 1"),
            "Expected NULL, Boolean, SmallInt, Word, AutoInc, Integer, LargeInt, Currency, Float, "
            "or BCD expression but instead found 'many' in UPDATE SQL statement");
  EXPECT_EQ(All()[0], (std::vector<Cell>{"1", "alpha", "1"}));
}

// Keys of the index the walk follows move past rows not yet visited and back before them.
TEST_F(DataChangeTest, UpdateOfTheWalkedKeyTouchesEveryRowOnce) {
  Rows rows;
  for (int i = 1; i <= 40; ++i) rows.push_back({std::to_string(i), std::to_string(i)});
  db_.CreateTable("keys", {{"x", classlib::ftInteger}, {"y", classlib::ftInteger}},
                  {{"", {1}, true}, {"ByY", {2}, true}}, rows);
  struct Case {
    const char* sql;
    std::int32_t affected;
    int x_shift;
    int y_shift;
  } const cases[] = {
      {"UPDATE keys SET x = x + 100", 40, 100, 0},
      {"UPDATE keys SET x = x + 1000 WHERE x > 0", 40, 1000, 0},
      {"UPDATE keys SET y = y + 100 WHERE y >= 1", 40, 0, 100},
      {"UPDATE keys SET x = x - 2000, y = y - 200", 40, -2000, -200},
  };
  int x_total = 0;
  int y_total = 0;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    EXPECT_EQ(db_.Change(row.sql), row.affected);
    x_total += row.x_shift;
    y_total += row.y_shift;
    Rows expected;
    for (int i = 1; i <= 40; ++i) {
      expected.push_back({std::to_string(i + x_total), std::to_string(i + y_total)});
    }
    EXPECT_EQ(db_.Select("SELECT x, y FROM keys ORDER BY x"), expected);
  }
}

// An UPDATE that leaves the walked index alone and a DELETE over a filtered view change each row
// as the walk meets it: rows that leave the view as they change, or leave the table, neither
// stop the walk nor make it skip or repeat a row, under either lock protocol.
TEST_F(DataChangeTest, ChangesMadeAlongTheWalkMeetEachRowOnce) {
  struct Row {
    int x;
    int y;
  };
  struct Case {
    const char* sql;
    std::function<bool(const Row&)> where;
    std::function<void(Row&)> change;  // none: the row is deleted
  } const cases[] = {
      {"UPDATE walk SET y = y + 10 WHERE y < 3", [](const Row& r) { return r.y < 3; },
       [](Row& r) { r.y += 10; }},
      {"UPDATE walk SET y = y - 20 WHERE y >= 10 AND x > 20",
       [](const Row& r) { return r.y >= 10 && r.x > 20; }, [](Row& r) { r.y -= 20; }},
      {"DELETE FROM walk WHERE y = 4", [](const Row& r) { return r.y == 4; }, nullptr},
      {"DELETE FROM walk WHERE x > 50 OR y = 1",
       [](const Row& r) { return r.x > 50 || r.y == 1; }, nullptr},
      {"UPDATE walk SET y = x", [](const Row&) { return true; }, [](Row& r) { r.y = r.x; }},
      {"DELETE FROM walk WHERE y >= 5 AND y <= 40",
       [](const Row& r) { return r.y >= 5 && r.y <= 40; }, nullptr},
      {"DELETE FROM walk WHERE x > 0", [](const Row&) { return true; }, nullptr},
  };
  for (const TLockProtocol protocol : {lpPessimistic, lpOptimistic}) {
    SCOPED_TRACE(protocol == lpPessimistic ? "pessimistic" : "optimistic");
    db_.session.SetLockProtocol(protocol);
    const std::string table = protocol == lpPessimistic ? "walk1" : "walk2";
    std::vector<Row> model;
    Rows rows;
    for (int i = 1; i <= 60; ++i) {
      model.push_back({i, i % 7});
      rows.push_back({std::to_string(i), std::to_string(i % 7)});
    }
    db_.CreateTable(table, {{"x", classlib::ftInteger}, {"y", classlib::ftInteger}},
                    {{"", {1}, true}, {"ByY", {2}}}, rows);
    for (const Case& row : cases) {
      SCOPED_TRACE(row.sql);
      std::string sql = row.sql;
      sql.replace(sql.find("walk"), 4, table);
      const auto affected = static_cast<std::int32_t>(std::ranges::count_if(model, row.where));
      if (row.change) {
        for (Row& r : model) {
          if (row.where(r)) row.change(r);
        }
      } else {
        std::erase_if(model, row.where);
      }
      EXPECT_EQ(db_.Change(sql), affected);
      Rows expected;
      for (const Row& r : model) expected.push_back({std::to_string(r.x), std::to_string(r.y)});
      EXPECT_EQ(db_.Select("SELECT x, y FROM " + table + " ORDER BY x"), expected);
    }
    db_.statement.reset();
  }
}

// A trigger refuses the first write of each kind once and the trigger-error hook asks for the
// write again: every row is still changed exactly once.
struct TRetriedTriggers {
  std::vector<std::int32_t> refused_kinds;
};

void RefuseEachKindOnce(void* user_data, std::int32_t kind, TDataSession&, std::uint8_t*,
                        const std::uint8_t*, std::int32_t, TDataCursor*, TDataDirectory*) {
  auto& log = *static_cast<TRetriedTriggers*>(user_data);
  if (kind % 2 != 0 || std::ranges::count(log.refused_kinds, kind) > 0) return;
  log.refused_kinds.push_back(kind);
  throw classlib::Exception("refused by the trigger");
}

void RetryTheWrite(void*, std::int32_t, TDataSession&, std::int32_t& action,
                   const std::exception&, std::uint8_t*, std::int32_t, TDataCursor*,
                   TDataDirectory*) {
  action = 2;
}

TEST_F(DataChangeTest, WritesTheTriggerErrorHookRetriesChangeEachRowOnce) {
  TRetriedTriggers log;
  db_.engine.SetTriggerHook(&log, &RefuseEachKindOnce);
  db_.engine.SetTriggerErrorHook(nullptr, &RetryTheWrite);
  EXPECT_EQ(db_.Change("UPDATE t SET grp = grp + 10"), 3);
  EXPECT_EQ(All(), (Rows{{"1", "alpha", "11"}, {"2", "beta", "11"}, {"3", "gamma", "12"}}));
  EXPECT_EQ(db_.Change("INSERT INTO t (id, name, grp) SELECT k + 10, label, k FROM u"), 3);
  EXPECT_EQ(db_.Change("DELETE FROM t WHERE grp >= 11"), 3);
  EXPECT_EQ(All(), (Rows{{"11", "one", "1"}, {"13", "three", "3"}, {"19", "nine", "9"}}));
  EXPECT_EQ(log.refused_kinds, (std::vector<std::int32_t>{2, 0, 4}));
}

// An after-delete trigger that deletes one more row through a statement of its own, the row
// chosen by its distance from the deleted one.
struct TDeletingTrigger {
  std::string table;
  int offset = 0;
  bool inside = false;  // the trigger's own deletes run no trigger work
};

void DeleteOneMore(void* user_data, std::int32_t kind, TDataSession&, std::uint8_t*,
                   const std::uint8_t* old_record, std::int32_t, TDataCursor* cursor,
                   TDataDirectory* directory) {
  auto& trigger = *static_cast<TDeletingTrigger*>(user_data);
  if (kind != 5 || trigger.inside || cursor == nullptr || directory == nullptr) return;
  const Cell x = FieldText(*cursor, 1,
                           std::span(old_record, static_cast<std::size_t>(cursor->GetRecordSize())));
  trigger.inside = true;
  TQueryStatement statement(*directory);
  statement.Prepare("DELETE FROM " + trigger.table + " WHERE x = " +
                    std::to_string(std::stoi(*x) + trigger.offset));
  TDataCursor* result = nullptr;
  statement.Execute(result);
  trigger.inside = false;
}

// Rows a trigger deletes while a DELETE walks its view in one pass, ahead of the walk or behind
// it, inside the view or outside, on the walk's leaf or beyond: the walk deletes each row of
// its view that is still there once, and no row outside it.
TEST_F(DataChangeTest, RowsATriggerDeletesDuringTheWalkAreNeitherMetAgainNorMissed) {
  constexpr int kTableRows = 700;  // several leaves of the primary index
  struct Case {
    const char* name;
    const char* where;
    std::function<bool(int)> in_view;
    int offset;
  } const cases[] = {
      {"the next row, in the view", "x > 0", [](int) { return true; }, 1},
      {"the row behind, outside the view", "y = 3", [](int x) { return x % 7 == 3; }, -1},
      {"a row ahead, outside the view", "y = 3", [](int x) { return x % 7 == 3; }, 2},
      {"a row further ahead, in the view", "y = 3", [](int x) { return x % 7 == 3; }, 14},
      {"a row a few leaves ahead, in the view", "y = 3", [](int x) { return x % 7 == 3; }, 301},
      {"the rows just behind, in the view", "x >= 200 AND x <= 400",
       [](int x) { return x >= 200 && x <= 400; }, -2},
  };
  TDeletingTrigger trigger;
  db_.engine.SetTriggerHook(&trigger, &DeleteOneMore);
  int run = 0;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    trigger.table = "trig" + std::to_string(++run);
    trigger.offset = row.offset;
    Rows rows;
    std::vector<bool> present(kTableRows + 1, true);
    present[0] = false;
    for (int x = 1; x <= kTableRows; ++x) {
      rows.push_back({std::to_string(x), std::to_string(x % 7)});
    }
    trigger.inside = true;  // no trigger work while the rows go in
    db_.CreateTable(trigger.table, {{"x", classlib::ftInteger}, {"y", classlib::ftInteger}},
                    {{"", {1}, true}, {"ByY", {2}}}, rows);
    trigger.inside = false;
    // The walk goes up the primary key over the rows in view at its start.
    int walked = 0;
    for (int x = 1; x <= kTableRows; ++x) {
      if (!row.in_view(x) || !present[x]) continue;
      present[x] = false;
      ++walked;
      const int victim = x + row.offset;
      if (victim >= 1 && victim <= kTableRows) present[victim] = false;
    }
    EXPECT_EQ(db_.Change("DELETE FROM " + trigger.table + " WHERE " + row.where), walked);
    Rows expected;
    for (int x = 1; x <= kTableRows; ++x) {
      if (present[x]) expected.push_back({std::to_string(x)});
    }
    EXPECT_EQ(db_.Select("SELECT x FROM " + trigger.table + " ORDER BY x"), expected);
    db_.statement.reset();
  }
  db_.engine.SetTriggerHook(nullptr, nullptr);
}

// An after-update trigger that adds one row to the table through a statement of its own, once.
struct TAddingTrigger {
  std::string insert;
  bool done = false;
};

void AddOneRow(void* user_data, std::int32_t kind, TDataSession&, std::uint8_t*,
               const std::uint8_t*, std::int32_t, TDataCursor*, TDataDirectory* directory) {
  auto& trigger = *static_cast<TAddingTrigger*>(user_data);
  if (kind != 3 || trigger.done || directory == nullptr) return;
  trigger.done = true;
  TQueryStatement statement(*directory);
  statement.Prepare(trigger.insert);
  TDataCursor* result = nullptr;
  statement.Execute(result);
}

// The rows an UPDATE over a key range changes are those in the range at its start: a row a
// trigger adds ahead of the walk, inside the range, is left as it came.
TEST_F(DataChangeTest, ARowATriggerAddsAheadInTheRangeIsNotUpdated) {
  Rows rows;
  for (int x = 2; x <= 600; x += 2) rows.push_back({std::to_string(x), "0"});
  db_.CreateTable("ranged", {{"x", classlib::ftInteger}, {"y", classlib::ftInteger}},
                  {{"", {1}, true}}, rows);
  TAddingTrigger trigger{"INSERT INTO ranged (x, y) VALUES (301, 0)"};
  db_.engine.SetTriggerHook(&trigger, &AddOneRow);
  EXPECT_EQ(db_.Change("UPDATE ranged SET y = y + 1 WHERE x >= 1 AND x <= 1000"), 300);
  db_.engine.SetTriggerHook(nullptr, nullptr);
  EXPECT_TRUE(trigger.done);
  EXPECT_EQ(db_.Select("SELECT x, y FROM ranged WHERE x >= 298 AND x <= 302 OR x = 600"),
            (Rows{{"298", "1"}, {"300", "1"}, {"301", "0"}, {"302", "1"}, {"600", "1"}}));
}

// What an after-update or after-delete trigger finds of its row's lock.
struct TLockWatch {
  std::vector<std::pair<std::int32_t, std::int32_t>> rows;  // kind, record number
  std::vector<bool> kept;
  std::vector<bool> held;
};

void WatchRowLock(void* user_data, std::int32_t kind, TDataSession&, std::uint8_t*,
                  const std::uint8_t*, std::int32_t record_number, TDataCursor* cursor,
                  TDataDirectory*) {
  auto& watch = *static_cast<TLockWatch*>(user_data);
  if ((kind != 3 && kind != 5) || cursor == nullptr) return;
  watch.rows.emplace_back(kind, record_number);
  watch.kept.push_back(cursor->Table()->IsRecordLockKept(record_number));
  watch.held.push_back(cursor->Table()->IsRecordLocked(record_number));
}

// An UPDATE or DELETE in its own transaction keeps each written row's lock from its write to
// the statement's end, whatever the lock protocol; after the statement another session locks
// every row.
TEST_F(DataChangeTest, EachWrittenRowStaysLockedToTheStatementsEnd) {
  TDataSession& other_session = *db_.engine.CreateSession();
  other_session.SetLockRetryCount(0);
  TDataDirectory other(other_session, db_.dir.str() + "/", "db");
  TDataTable theirs(other, "t");
  theirs.Open(false, true);
  TLockWatch watch;
  db_.engine.SetTriggerHook(&watch, &WatchRowLock);
  const struct {
    const char* sql;
    TLockProtocol protocol;
    std::int32_t kind;
  } cases[] = {
      {"UPDATE t SET grp = grp + 1 WHERE id >= 1", lpPessimistic, 3},
      {"UPDATE t SET name = 'x', grp = 5 WHERE id >= 1", lpOptimistic, 3},
      {"DELETE FROM t WHERE id >= 1", lpOptimistic, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    watch = {};
    db_.session.SetLockProtocol(c.protocol);
    EXPECT_EQ(db_.Change(c.sql), 3);
    EXPECT_EQ(watch.rows, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                              {c.kind, 1}, {c.kind, 2}, {c.kind, 3}}));
    EXPECT_EQ(watch.kept, std::vector<bool>(3, true));
    EXPECT_EQ(watch.held, std::vector<bool>(3, false));
    for (std::int32_t slot = 1; slot <= 3; ++slot) {
      theirs.LockRecord(slot);
      theirs.UnlockRecord(slot);
    }
  }
  db_.engine.SetTriggerHook(nullptr, nullptr);
  EXPECT_TRUE(All().empty());
}

TEST_F(DataChangeTest, CancelledDeleteDeletesNothing) {
  db_.statement = std::make_unique<TQueryStatement>(db_.directory);
  db_.statement->QueryProgress = [](std::int32_t percent, bool& abort) { abort = percent >= 50; };
  db_.statement->Prepare("DELETE FROM t");
  EXPECT_FALSE(db_.statement->Execute(db_.result));
  EXPECT_EQ(db_.statement->RowsAffected, 0);
  EXPECT_EQ(All().size(), 3u);
}

TEST_F(DataChangeTest, ClipStoreTexts) {
  db_.CreateTable("ClipTable",
                  {{"Index", classlib::ftInteger},
                   {"ParentId", classlib::ftInteger},
                   {"ModificationDateTime", classlib::ftDateTime},
                   {"Title", classlib::ftString, 40}},
                  {{"", {1}, true}, {"ByParent", {2}}},
                  {{"1", "1", std::nullopt, "a"},
                   {"2", "2", std::nullopt, "b"},
                   {"3", "2", std::nullopt, "c"}});
  EXPECT_EQ(db_.Change("UPDATE ClipTable SET ModificationDateTime='2024-05-01 01:05 PM',"
                       "Index=4 WHERE INDEX = 1"),
            1);
  EXPECT_EQ(db_.Select("SELECT Index, ModificationDateTime FROM ClipTable WHERE Index = 4"),
            (Rows{{"4", "2024-05-01 13:05"}}));
  EXPECT_EQ(db_.Change("DELETE FROM ClipTable WHERE ParentId = 2"), 2);
  EXPECT_EQ(db_.Select("SELECT Index FROM ClipTable ORDER BY Index DESC TOP 1"), (Rows{{"4"}}));
}

// --- The statement's own transaction ----------------------------------------------------------

class ChangeTransactionTest : public ::testing::Test {
 protected:
  static constexpr int kRows = 10000;
  static constexpr int kFailingRow = 5000;

  void SetUp() override {
    // v is unique: the update of row kFailingRow collides with the extra row's value.
    Rows rows;
    for (int i = 1; i <= kRows; ++i) rows.push_back({std::to_string(i), std::to_string(i)});
    rows.push_back({std::to_string(kRows + 1), std::to_string(kFailingRow + kShift)});
    db_.CreateTable("big", {{"k", classlib::ftInteger}, {"v", classlib::ftInteger}},
                    {{"", {1}, true}, {"ByV", {2}, true}}, rows);
  }
  // Rows whose v the update changed.
  int Updated() {
    return std::stoi(
        *db_.Select("SELECT COUNT(*) FROM big WHERE v > " + std::to_string(kShift) +
                    " AND k <= " + std::to_string(kRows))[0][0]);
  }
  int Remaining() { return std::stoi(*db_.Select("SELECT COUNT(*) FROM big")[0][0]); }
  std::int32_t DefaultInterval() {
    TDataCursor cursor(db_.directory);
    cursor.Open("big", false);
    const std::int32_t size = cursor.GetRecordSize();
    cursor.Close();
    return std::min(db_.engine.MaxDataBufferSize * 2 / size, db_.engine.MaxDataBufferCount);
  }
  static constexpr int kShift = 100000;
  const std::string update_ = "UPDATE big SET v = v + 100000 WHERE k <= 10000";
  QueryDatabase db_;
};

TEST_F(ChangeTransactionTest, FailurePartWayKeepsWhatTheIntervalCommitted) {
  const std::int32_t interval = DefaultInterval();
  struct Case {
    std::string clause;
    int kept;
  } const cases[] = {
      {"", (kFailingRow - 1) / interval * interval},
      {" COMMIT INTERVAL 1000", 4000},
      {" COMMIT INTERVAL 20000", 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.clause);
    try {
      db_.Change(update_ + row.clause);
      ADD_FAILURE() << "no key violation";
    } catch (const ELEDRAEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), LEDRA_KEYVIOL);
      EXPECT_EQ(error.ErrorIndexName(), "ByV");
    }
    EXPECT_EQ(Updated(), row.kept);
    db_.Change("UPDATE big SET v = k WHERE k <= 10000");
  }
}

TEST_F(ChangeTransactionTest, InsideTheCallersTransactionRollbackUndoesIt) {
  db_.directory.StartTransaction(false);
  EXPECT_EQ(db_.Change("UPDATE big SET v = v + 100000 WHERE k <= 3000"), 3000);
  EXPECT_EQ(Updated(), 3000);
  db_.directory.RollbackTransaction(false);
  EXPECT_EQ(Updated(), 0);
}

// The default 20 progress steps report every 5 %; the callback cancels at 25 %, before row 2501.
TEST_F(ChangeTransactionTest, CancelledDeleteKeepsOnlyIntervalCommits) {
  const std::int32_t interval = DefaultInterval();
  struct Case {
    std::string clause;
    int deleted;
  } const cases[] = {{"", 2500 / interval * interval}, {" COMMIT INTERVAL 1000", 2000}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.clause);
    const int before = Remaining();
    db_.statement = std::make_unique<TQueryStatement>(db_.directory);
    db_.statement->QueryProgress = [](std::int32_t percent, bool& abort) { abort = percent >= 25; };
    db_.statement->Prepare("DELETE FROM big WHERE k <= 10000" + row.clause);
    EXPECT_FALSE(db_.statement->Execute(db_.result));
    EXPECT_EQ(db_.statement->RowsAffected, row.deleted);
    EXPECT_EQ(Remaining(), before - row.deleted);
  }
}

// An UPDATE made along its walk counts progress against the rows in view when it began: a
// cancel at 25 % stops before row 2501, and only interval commits stay.
TEST_F(ChangeTransactionTest, CancelledUpdateKeepsOnlyIntervalCommits) {
  const std::int32_t interval = DefaultInterval();
  struct Case {
    std::string clause;
    int updated;
  } const cases[] = {{"", 2500 / interval * interval}, {" COMMIT INTERVAL 1000", 2000}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.clause);
    std::vector<std::int32_t> reported;
    db_.statement = std::make_unique<TQueryStatement>(db_.directory);
    db_.statement->QueryProgress = [&reported](std::int32_t percent, bool& abort) {
      reported.push_back(percent);
      abort = percent >= 25;
    };
    db_.statement->Prepare(update_ + row.clause);
    EXPECT_FALSE(db_.statement->Execute(db_.result));
    EXPECT_EQ(db_.statement->RowsAffected, row.updated);
    EXPECT_EQ(Updated(), row.updated);
    EXPECT_EQ(reported, (std::vector<std::int32_t>{0, 5, 10, 15, 20, 25}));
    db_.Change("UPDATE big SET v = k WHERE k <= 10000");
  }
}

// --- A full disk part-way --------------------------------------------------------------------

TEST(FullDiskTest, UpdateFailingPartWayKeepsOnlyWhatTheIntervalCommitted) {
  constexpr int kRows = 10000;
  constexpr int kInterval = 1000;
  QueryDatabase db;
  Rows rows;
  for (int i = 1; i <= kRows; ++i) rows.push_back({std::to_string(i), std::nullopt});
  db.CreateTable("doc", {{"k", classlib::ftInteger}, {"body", classlib::ftMemo}},
                 {{"", {1}, true}}, rows);
  // Each row's memo takes BLOB blocks of its own: the BLOB file grows with every row, and
  // reaches the limit after some thousands of rows, long before the end.
  std::uintmax_t largest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(db.dir.path())) {
    largest = std::max(largest, entry.file_size());
  }
  const std::string update =
      "UPDATE doc SET body = '" + std::string(600, 'x') + "' WHERE k <= 10000";
  const auto updated = [&] {
    return std::stoi(*db.Select("SELECT COUNT(*) FROM doc WHERE body IS NOT NULL")[0][0]);
  };
  // The default interval commits the rows of one read-ahead of the walk: the undo of the data
  // file takes the records' old bytes from what the walk read.
  TDataCursor sizer(db.directory);
  sizer.Open("doc", false);
  const int default_interval = std::min(db.engine.MaxDataBufferSize * 2 / sizer.GetRecordSize(),
                                        db.engine.MaxDataBufferCount);
  sizer.Close();
  struct Case {
    std::string clause;
    int interval;
    bool some_kept;
  } const cases[] = {{" COMMIT INTERVAL 1000", kInterval, true},
                     {" COMMIT INTERVAL 20000", 20000, false},
                     {"", default_interval, true}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.clause);
    {
      testing_support::ScopedFileSizeLimit limit(largest + 2 * 1024 * 1024);
      EXPECT_THROW(db.Change(update + row.clause), ELEDRAEngineError);
      db.statement.reset();
    }
    const int kept = updated();
    EXPECT_EQ(kept % row.interval, 0);
    EXPECT_LT(kept, kRows);
    EXPECT_EQ(kept > 0, row.some_kept);
    EXPECT_EQ(std::stoi(*db.Select("SELECT COUNT(*) FROM doc")[0][0]), kRows);
    db.Change("UPDATE doc SET body = NULL");
  }
  // Inside the caller's transaction the rows wait for its end (whether or not they reached the
  // disk before it filled): ROLLBACK leaves the table as before the statement.
  {
    testing_support::ScopedFileSizeLimit limit(largest + 2 * 1024 * 1024);
    db.Change("START TRANSACTION");
    try {
      db.Change(update);
    } catch (const ELEDRAEngineError&) {
      // A full disk part-way: the rollback below undoes what was written.
    }
    db.statement.reset();
  }
  db.Change("ROLLBACK");
  EXPECT_EQ(updated(), 0);
  // The table is whole: every row can still be written.
  EXPECT_EQ(db.Change(update), kRows);
}

}  // namespace
}  // namespace dbe::testing
