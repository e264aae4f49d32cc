// The table and transaction statements run: tables created, altered, indexed, emptied,
// transferred through delimited text, renamed and dropped, the IF EXISTS tests, the transaction
// statements and their errors, and tables named with a folder or in the in-memory database.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

class TableStatementTest : public ::testing::Test {
 protected:
  // The rows matter to later tests: ids 1 and 2 share grp 1, so a unique key on grp cannot hold
  // them all, and the count of three is what EMPTY, EXPORT and UPDATE are expected to report.
  void SetUp() override {
    db_.CreateTable("t",
                    {{"id", classlib::ftInteger}, {"name", classlib::ftString, 20},
                     {"grp", classlib::ftInteger}},
                    {{"", {1}, true}},
                    {{"1", "alpha", "1"}, {"2", "beta", "1"}, {"3", "gamma", "2"}});
  }
  // The result is compared as the number of rows affected; the statements that only change
  // definitions are expected to give 0.
  std::int32_t Run(const std::string& sql) { return db_.Change(sql); }
  // Looks only in the database's own directory, so a table made in another folder or in memory is
  // expected to be absent here.
  bool TableExists(const std::string& name) { return db_.directory.TableExists(name, false, false); }
  // The table's columns as "name type/size", in order.
  std::string Structure(const std::string& table) {
    // A new cursor for each call, so the text describes the table after the latest statement.
    TDataCursor cursor(db_.directory);
    cursor.Open(table, false);
    std::string text;
    // Field numbers start at 1, unlike the index numbers in IndexesOf, which start at 0.
    for (std::int32_t i = 1; i <= cursor.GetFieldCount(); ++i) {
      const TFieldDescriptor& field = cursor.GetFieldDesc(i);
      if (!text.empty()) text += ", ";
      // For example, b VARCHAR(20) NOT NULL DEFAULT 'x' becomes "b 1/20 required default x", and
      // an INTEGER column a becomes "a 6/0". CHAR and VARCHAR both show as type 1.
      text += field.Name + " " + std::to_string(field.DataType) + "/" + std::to_string(field.Size);
      if (field.Required) text += " required";
      if (!field.DefaultValue.empty()) text += " default " + field.DefaultValue;
      if (!field.Description.empty()) text += " '" + field.Description + "'";
    }
    return text;
  }
  // Index names in order (primary first, "*" for the RecordID one), each with its fields.
  std::string IndexesOf(const std::string& table) {
    TDataCursor cursor(db_.directory);
    cursor.Open(table, false);
    std::string text;
    // Index 0 is the primary one and is not part of GetIndexCount, hence the inclusive bound: a
    // table with one secondary index goes round twice.
    for (std::int32_t i = 0; i <= cursor.GetIndexCount(); ++i) {
      const TIndexDescriptor& index = cursor.GetIndexDesc(i);
      if (!text.empty()) text += "; ";
      // The comparison and the && bind before the ?:, so "*" is chosen only for index 0 of a table
      // without a declared primary key. A declared key has an empty name, which is why its text
      // begins with a space: " U(1)".
      text += i == 0 && cursor.HasDefaultPrimaryIndex() ? "*" : index.Name;
      text += index.Unique ? " U" : "";
      text += index.CaseInsensitive ? " N" : "";
      text += index.Descending ? " D" : "";
      // The number is how many fields the index has, not which ones: PRIMARY KEY (a) and PRIMARY
      // KEY (b) both give " U(1)".
      text += "(" + std::to_string(index.FieldCount) + ")";
    }
    return text;
  }

  QueryDatabase db_;
};

// Each case builds table n from nothing, compares both descriptions and drops n again. In the
// "create index" case, the second CREATE INDEX names i again but on column a; the expected "i N
// D(1)" still carries the NOCASE and DESC of the first, which shows that IF NOT EXISTS left it
// alone.
TEST_F(TableStatementTest, CreateAndAlterGiveTheTableTheirDefinitions) {
  struct Case {
    const char* name;
    std::vector<const char*> statements;  // run on table n in order
    const char* structure;
    const char* indexes;
  } const cases[] = {
      {"primary key and default",
       {"CREATE TABLE n (a INTEGER, b VARCHAR(20) NOT NULL DEFAULT 'x', PRIMARY KEY (a) "
        "DESCRIPTION 'd')"},
       "a 6/0, b 1/20 required default x", " U(1)"},
      {"column-level indexes",
       {"CREATE TABLE n (a INTEGER PRIMARY KEY, b INTEGER UNIQUE)"}, "a 6/0, b 6/0",
       " U(1); b U(1)"},
      {"column description", {"CREATE TABLE n (a INTEGER DESCRIPTION 'x')"}, "a 6/0 'x'",
       "* U(1)"},
      {"if not exists keeps the table",
       {"CREATE TABLE n (a INTEGER)", "CREATE TABLE IF NOT EXISTS n (b INTEGER)"}, "a 6/0",
       "* U(1)"},
      {"add, drop and redefine",
       {"CREATE TABLE n (a INTEGER, d INTEGER, e VARCHAR(5))",
        "ALTER TABLE n ADD COLUMN IF NOT EXISTS c CHAR(10) AT 2, DROP d, REDEFINE e f INTEGER"},
       "a 6/0, c 1/10, f 6/0", "* U(1)"},
      {"redefine keeps the type",
       {"CREATE TABLE n (a INTEGER, e VARCHAR(5))", "ALTER TABLE n REDEFINE e DEFAULT 0"},
       "a 6/0, e 1/5 default 0", "* U(1)"},
      {"add if not exists of a present column does nothing",
       {"CREATE TABLE n (a INTEGER)", "ALTER TABLE n ADD IF NOT EXISTS a VARCHAR(4)"}, "a 6/0",
       "* U(1)"},
      {"drop and add the primary key in one statement",
       {"CREATE TABLE n (a INTEGER PRIMARY KEY, b INTEGER)",
        "ALTER TABLE n DROP PRIMARY KEY, ADD PRIMARY KEY (b)"},
       "a 6/0, b 6/0", " U(1)"},
      {"create index",
       {"CREATE TABLE n (a INTEGER, b VARCHAR(8))", "CREATE NOCASE INDEX i ON n (b DESC)",
        "CREATE INDEX IF NOT EXISTS i ON n (a)"},
       "a 6/0, b 1/8", "* U(1); i N D(1)"},
      {"a unique column alone is no primary key",
       {"CREATE TABLE n (a INTEGER UNIQUE, b INTEGER, PRIMARY KEY (b))"}, "a 6/0, b 6/0",
       " U(1); a U(1)"},
      {"drop index", {"CREATE TABLE n (a INTEGER, b INTEGER UNIQUE)", "DROP INDEX n.b"},
       "a 6/0, b 6/0", "* U(1)"},
      {"drop the primary index",
       {"CREATE TABLE n (a INTEGER PRIMARY KEY)", "DROP INDEX n.PRIMARY",
        "DROP INDEX IF EXISTS n.PRIMARY", "DROP INDEX IF EXISTS n.none"},
       "a 6/0", "* U(1)"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Statements that do nothing because of IF EXISTS or IF NOT EXISTS must succeed too, with 0
    // rows.
    for (const char* sql : row.statements) EXPECT_EQ(Run(sql), 0) << sql;
    EXPECT_EQ(Structure("n"), row.structure);
    EXPECT_EQ(IndexesOf("n"), row.indexes);
    // Without the drop the next case's CREATE TABLE n would meet the table of this one.
    Run("DROP TABLE n");
    EXPECT_FALSE(TableExists("n"));
  }
}

TEST_F(TableStatementTest, AlterKeepsTheRowsAndRefusesWhatItCannotDo) {
  // Both changes go through one statement: existing rows take the default 'n' in the new column,
  // and name keeps its values under its new name and size. The checks below rely on the column
  // being called title from here on.
  Run("ALTER TABLE t ADD note VARCHAR(10) DEFAULT 'n', REDEFINE name title VARCHAR(30)");
  EXPECT_EQ(db_.Select("SELECT id, title, grp, note FROM t ORDER BY id"),
            (Rows{{"1", "alpha", "1", "n"}, {"2", "beta", "1", "n"}, {"3", "gamma", "2", "n"}}));
  EXPECT_EQ(db_.ErrorOf("ALTER TABLE t ADD grp INTEGER"),
            "Duplicate grp column not allowed in ALTER TABLE SQL statement");
  EXPECT_EQ(db_.ErrorOf("ALTER TABLE t ADD PRIMARY KEY (grp)"),
            "Cannot REDEFINE an existing primary index using the ADD keyword in ALTER TABLE SQL "
            "statement");
  // A result of 0 from find means the message starts with this text; what follows it is left open.
  EXPECT_EQ(db_.ErrorOf("ALTER TABLE t DROP missing").find("Expected column name"), 0u);
  EXPECT_EQ(db_.ErrorOf("CREATE INDEX i ON t (missing)").find("Expected column name"), 0u);
  // An index holds at most 128 columns; the 129th is refused where it stands.
  std::string columns = "id";
  // Starts from one "id" and adds 128 more, giving 129 columns, one above the limit.
  for (int i = 1; i < 129; ++i) columns += ", id";
  EXPECT_EQ(db_.ErrorOf("CREATE INDEX wide ON t (" + columns + ")").find("Expected )"), 0u);
  // A failed statement leaves the table as it was.
  EXPECT_EQ(Structure("t"), "id 6/0, title 1/30, grp 6/0, note 1/10 default n");
  // With IF EXISTS a missing table or column is no error, and no rows are counted.
  EXPECT_EQ(Run("ALTER TABLE IF EXISTS none ADD x INTEGER"), 0);
  EXPECT_EQ(Run("ALTER TABLE t DROP IF EXISTS none"), 0);
}

TEST_F(TableStatementTest, AlterThatChangesNothingDoesNotRebuild) {
  const auto data_file = db_.dir.path() / "t.dat";
  // Must be read before the statement runs, since an unchanged write time is the sign that the
  // data file was left alone.
  const auto before = std::filesystem::last_write_time(data_file);
  Run("ALTER TABLE t ADD IF NOT EXISTS grp INTEGER");
  EXPECT_EQ(std::filesystem::last_write_time(data_file), before);
  EXPECT_FALSE(std::filesystem::exists(db_.dir.path() / "t.dbk"));
}

TEST_F(TableStatementTest, DataLostCallbackCanStopAnAlter) {
  std::vector<std::int32_t> causes;
  db_.statement = std::make_unique<TQueryStatement>(db_.directory);
  // Setting keep_going to false asks the engine to stop at the first loss; the causes are kept to
  // prove that the callback was reached.
  db_.statement->DataLost = [&](std::int32_t cause, const std::string&, bool& keep_going, bool&) {
    causes.push_back(cause);
    keep_going = false;
  };
  // Two rows share grp 1: the new primary key would drop one of them.
  db_.statement->Prepare("ALTER TABLE t DROP PRIMARY KEY, ADD PRIMARY KEY (grp)");
  // Execute may return or throw here; both are accepted, because the state of the table afterwards
  // is what counts.
  try {
    db_.statement->Execute(db_.result);
  } catch (const ELEDRAEngineError&) {
    // Stopping may be reported as the key violation that would have dropped the row.
  }
  // Without this check, a statement that failed before it came to any row would pass the test as
  // well.
  EXPECT_FALSE(causes.empty());
  // The table is as it was: the primary key on id and every row.
  EXPECT_EQ(IndexesOf("t"), " U(1)");
  EXPECT_EQ(db_.Select("SELECT COUNT(*) FROM t"), (Rows{{"3"}}));
}

// Text-index settings the statement leaves out are the engine's defaults for a new table and the
// table's own for an altered one, never empty sets.
TEST_F(TableStatementTest, TextIndexSettingsNotGivenKeepTheirValues) {
  Run("CREATE TABLE n (a VARCHAR(20), TEXT INDEX (a) STOP WORDS 'x y')");
  // The settings are copied out before the cursor is closed, so the caller holds values that do
  // not depend on it.
  const auto params_of = [&] {
    TDataCursor cursor(db_.directory);
    cursor.Open("n", false);
    TTextIndexParams params = cursor.GetTextIndexParams();
    cursor.Close();
    return params;
  };
  const TTextIndexParams defaults = DefaultTextIndexParams(0);
  TTextIndexParams created = params_of();
  EXPECT_EQ(created.StopWords, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(created.SpaceChars, defaults.SpaceChars);
  EXPECT_EQ(created.IncludeChars, defaults.IncludeChars);
  // Gives only the space characters. The stop words must then stay x and y, the table's own, and
  // not go back to the engine's defaults.
  Run("ALTER TABLE n TEXT INDEX (a) SPACE CHARS ' '");
  TTextIndexParams altered = params_of();
  EXPECT_EQ(altered.StopWords, created.StopWords);
  EXPECT_EQ(altered.SpaceChars, StrToCharSet(" "));
  EXPECT_EQ(altered.IncludeChars, defaults.IncludeChars);
}

TEST_F(TableStatementTest, EmptyReportsTheRowsItRemoved) {
  EXPECT_EQ(Run("EMPTY TABLE t"), 3);
  EXPECT_TRUE(db_.Select("SELECT * FROM t").empty());
  EXPECT_EQ(Run("EMPTY TABLE IF EXISTS none"), 0);
}

TEST_F(TableStatementTest, ExportThenImportRoundTripsThroughDelimitedText) {
  // The space in the file name makes the quotes round it in the SQL necessary.
  const std::string file = (db_.dir.path() / "out t.txt").string();
  EXPECT_EQ(Run("EXPORT TABLE t TO \"" + file + "\" DELIMITER ';' WITH HEADERS"), 3);
  std::ifstream text(file);
  std::string header;
  std::getline(text, header);
  // Lines end in CR LF; getline removes only the LF, so the CR is still part of the text.
  EXPECT_EQ(header, "id;name;grp\r");
  Run("CREATE TABLE copy (id INTEGER, name VARCHAR(20), grp INTEGER, PRIMARY KEY (id))");
  // A count of 3 shows that the header line was skipped and not taken as a row.
  EXPECT_EQ(Run("IMPORT TABLE copy FROM \"" + file + "\" DELIMITER ';' WITH HEADERS"), 3);
  EXPECT_EQ(db_.Select("SELECT * FROM copy ORDER BY id"),
            db_.Select("SELECT * FROM t ORDER BY id"));
  // A column list: only those columns travel.
  const std::string names = (db_.dir.path() / "names.txt").string();
  EXPECT_EQ(Run("EXPORT TABLE t EXCLUSIVE TO [" + names + "] COLUMNS (name)"), 3);
  std::ifstream names_text(names);
  std::string first;
  std::getline(names_text, first);
  // Without WITH HEADERS the first line is already the first row, and string values stand in
  // double quotes, unlike the header names above.
  EXPECT_EQ(first, "\"alpha\"\r");
}

TEST_F(TableStatementTest, TransferAndOptimizeReportTheirProgress) {
  // Adds ids 4 to 400, which is 397 rows, to the three from SetUp: 400 in all.
  for (int id = 4; id <= 400; ++id) {
    Run("INSERT INTO t (id, name, grp) VALUES (" + std::to_string(id) + ", 'n', 3)");
  }
  Run("CREATE TABLE copy (id INTEGER, name VARCHAR(20), grp INTEGER, PRIMARY KEY (id))");
  const std::string file = (db_.dir.path() / "rows.txt").string();
  struct Case {
    std::string sql;
    std::int32_t rows;
  } const cases[] = {
      {"EXPORT TABLE t TO \"" + file + "\"", 400},
      {"IMPORT TABLE copy FROM \"" + file + "\"", 400},
      {"OPTIMIZE TABLE copy", 400},
  };
  // The order of the cases matters: the export writes the file that the import reads, and the
  // import fills the table that is then optimized.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    std::vector<std::int32_t> percents;
    db_.statement = std::make_unique<TQueryStatement>(db_.directory);
    db_.statement->QueryProgress = [&](std::int32_t percent, bool&) { percents.push_back(percent); };
    db_.statement->Prepare(row.sql);
    db_.statement->Execute(db_.result);
    EXPECT_EQ(db_.statement->RowsAffected, row.rows);
    // An import reports per chunk of the file read: this small file is one chunk.
    ASSERT_FALSE(percents.empty());
    // Repeated percentages are allowed, but progress must not go backwards.
    EXPECT_TRUE(std::ranges::is_sorted(percents));
    EXPECT_EQ(percents.back(), 100);
  }
}

TEST_F(TableStatementTest, VerifyRepairOptimizeUpgradeRenameAndDrop) {
  std::vector<std::string> log;
  // Lies outside the range of percentages, so the 100 expected below can only come from the
  // callback.
  std::int32_t last_percent = -1;
  db_.statement = std::make_unique<TQueryStatement>(db_.directory);
  db_.statement->Log = [&](const std::string& line) { log.push_back(line); };
  db_.statement->StepProgress = [&](const std::string&, std::int32_t percent) {
    last_percent = percent;
  };
  db_.statement->Prepare("VERIFY TABLE t");
  db_.statement->Execute(db_.result);
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(last_percent, 100);
  for (const char* sql : {"REPAIR TABLE t FORCEINDEXREBUILD", "UPGRADE TABLE t"}) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(Run(sql), 0);
  }
  EXPECT_EQ(Run("OPTIMIZE TABLE t NOBACKUP"), 3);  // the rows it rewrote
  EXPECT_EQ(Run("RENAME TABLE t TO moved"), 0);
  EXPECT_FALSE(TableExists("t"));
  EXPECT_EQ(db_.Select("SELECT COUNT(*) FROM moved"), (Rows{{"3"}}));
  // The plan of a table statement is its header and its footer.
  db_.statement = std::make_unique<TQueryStatement>(db_.directory);
  db_.statement->GeneratePlan = true;
  db_.statement->Prepare("DROP TABLE moved");
  db_.statement->Execute(db_.result);
  const std::vector<std::string>& plan = db_.statement->PlanLines;
  // The size is asserted first because the lines below index into the plan.
  ASSERT_EQ(plan.size(), 9u);
  EXPECT_EQ(plan[1], "SQL statement (Executed with 4.30 Build 7)");
  EXPECT_EQ(plan[4], "DROP TABLE moved");
  // Searching with rfind from position 0 tests the start of the line only, as the time that
  // follows varies.
  EXPECT_EQ(plan[7].rfind(">>>>> 0 rows affected in ", 0), 0u);
  EXPECT_FALSE(TableExists("moved"));
  EXPECT_EQ(Run("DROP TABLE IF EXISTS moved"), 0);
}

TEST_F(TableStatementTest, TransactionsRollBackCommitAndRefuseNesting) {
  Run("START TRANSACTION");
  EXPECT_EQ(Run("UPDATE t SET grp = 9"), 3);
  // The refused second start must leave the first transaction open, since the ROLLBACK below still
  // has to undo its UPDATE.
  EXPECT_EQ(db_.ErrorOf("START TRANSACTION"),
            "Transaction already in progress for " + db_.directory.GetPath() + " database");
  Run("ROLLBACK");
  EXPECT_EQ(db_.Select("SELECT id, grp FROM t ORDER BY id"),
            (Rows{{"1", "1"}, {"2", "1"}, {"3", "2"}}));

  Run("START TRANSACTION WITH t");
  Run("DELETE FROM t WHERE id = 1");
  Run("COMMIT WORK FLUSH");
  EXPECT_EQ(db_.Select("SELECT id FROM t ORDER BY id"), (Rows{{"2"}, {"3"}}));

  // The message holds the database's path, so it is built at run time; COMMIT and ROLLBACK share
  // it.
  const std::string none = "No transaction in progress for " + db_.directory.GetPath() +
                           " database";
  EXPECT_EQ(db_.ErrorOf("COMMIT"), none);
  EXPECT_EQ(db_.ErrorOf("ROLLBACK"), none);
  // The checks above compare the message only, so the exception is caught here to read its error
  // code.
  try {
    Run("COMMIT");
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), LEDRA_SQLEXEC);
  }
}

// The prepared statement names the table it works on, without folder or extension.
TEST_F(TableStatementTest, PreparedStatementNamesItsTable) {
  testing_support::TempDir other;
  struct Case {
    std::string sql;
    const char* table;
  } const cases[] = {
      {"UPDATE t SET grp = 1", "t"},
      {"DELETE FROM t WHERE id = 9", "t"},
      {"CREATE TABLE x (a INTEGER)", "x"},
      {"CREATE TABLE \"" + other.str() + "/f.dat\" (a INTEGER)", "f"},
      {"EMPTY TABLE t", "t"},
      {"ALTER TABLE t ADD extra INTEGER", "t"},
      {"OPTIMIZE TABLE t", "t"},
      {"SELECT id FROM t", ""},
      {"START TRANSACTION", ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    TQueryStatement statement(db_.directory);
    // Prepared but not executed: the cases leave t as it is, and x and f are not created.
    statement.Prepare(row.sql);
    EXPECT_EQ(statement.TableName, row.table);
  }
}

TEST_F(TableStatementTest, ATableNamedWithAFolderOrMemoryReachesThatDatabase) {
  testing_support::TempDir other;
  const std::string folder = other.str();
  Run("CREATE TABLE \"" + folder + "/f\" (a INTEGER)");
  EXPECT_TRUE(std::filesystem::exists(other.path() / "f.dat"));
  // The name f without its folder must not be found in the database's own directory.
  EXPECT_FALSE(TableExists("f"));
  Run("INSERT INTO \"" + folder + "/f\" VALUES (7)");
  EXPECT_EQ(db_.Select("SELECT a FROM \"" + folder + "/f\""), (Rows{{"7"}}));
  Run("DROP TABLE \"" + folder + "/f\"");
  EXPECT_FALSE(std::filesystem::exists(other.path() / "f.dat"));

  // The doubled backslash is C++ escaping; the SQL reads "Memory\m". The SELECT below writes the
  // same name without quotes and must reach the same table.
  Run("CREATE TABLE \"Memory\\m\" (a INTEGER)");
  Run("INSERT INTO \"Memory\\m\" VALUES (5)");
  EXPECT_EQ(db_.Select("SELECT a FROM Memory\\m"), (Rows{{"5"}}));
  EXPECT_FALSE(TableExists("m"));
  Run("DROP TABLE \"Memory\\m\"");
}

}  // namespace
}  // namespace dbe::testing
