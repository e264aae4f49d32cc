// The grammars of CREATE TABLE, CREATE INDEX, ALTER TABLE and the whole-table and transaction
// statements: what each leaves in its query, and the texts of their grammar errors.
#include "query_fixture.h"

namespace dbe::testing {
namespace {

// Feeds SQL text to the definition grammar and inspects the query object it fills, without
// executing the statement; no test here creates the tables its statements name. Parse builds a new
// statement and query on the fixture's database, and ParseError wraps it to turn an engine error
// into its message. The free functions Columns and Indexes flatten the parsed lists into short
// strings, so a table of cases can compare a whole definition at once. Each Parse replaces the
// previous query, so a returned reference must be read before the next call.
class DefinitionGrammarTest : public ::testing::Test {
 protected:
  // Parses only: the statement's query as the grammar left it.
  TDataQuery& Parse(const std::string& sql) {
    // The query is built on this statement and the statement on the database's directory, so a
    // parse starts with a new statement and carries no parser state over from the last one.
    statement_ = std::make_unique<TQueryStatement>(db_.directory);
    statement_->Parser.SetExpression(sql, 1, 1);
    // Moves the parser onto the first token before the grammar starts; SetExpression alone only
    // hands over the text.
    statement_->Parser.NextToken();
    query_ = std::make_unique<TDataQuery>(*statement_);
    // The parser gets a plain pointer while query_ keeps ownership, so this has to be set again
    // for every new query.
    statement_->Parser.Query = query_.get();
    query_->Parse(nullptr);
    return *query_;
  }
  // Only engine errors are turned into text; another exception type escapes to GoogleTest and
  // fails the test. If the statement parses, the failure is recorded without stopping the test and
  // an empty string comes back, so the caller's comparison fails as well.
  std::string ParseError(const std::string& sql) {
    try {
      Parse(sql);
    } catch (const ELEDRAEngineError& error) {
      return error.ErrorMessage();
    }
    ADD_FAILURE() << "no error for: " << sql;
    return {};
  }

  // Members are destroyed in reverse order: the query first, then the statement it was built on,
  // then the database whose directory the statement uses. Keep this declaration order.
  QueryDatabase db_;
  std::unique_ptr<TQueryStatement> statement_;
  std::unique_ptr<TDataQuery> query_;
};

// Columns as "name type/size options", indexes as "name:flags(columns)".
std::string Columns(const TDataQuery& query) {
  // The output order is fixed here and does not follow the SQL. "b VARCHAR(20) NOT NULL DEFAULT
  // 'x'" gives "b 1/20 NOT NULL DEFAULT x": type number 1, size 20, then the options. A new option
  // printed here needs matching text in the expected strings.
  std::string text;
  for (const auto& field : query.CreateFields) {
    if (!text.empty()) text += "; ";
    if (field->IsAdd) text += "ADD ";
    if (field->IsRedefine) text += "REDEFINE ";
    if (field->IsDrop) text += "DROP ";
    text += field->FieldName;
    if (!field->NewName.empty()) text += "->" + field->NewName;
    // A REDEFINE may leave the type out, as in "REDEFINE e DEFAULT 0", and then no numbers are
    // printed. The Has flags separate an option that was not given from one given with an ordinary
    // value.
    if (field->HasType) {
      text += " " + std::to_string(field->DataType) + "/" + std::to_string(field->Size);
    }
    if (field->Position > 0) text += " AT " + std::to_string(field->Position);
    // Three outcomes: NOT NULL, an explicit NULLABLE, or nothing when the statement is silent,
    // which matters for REDEFINE.
    if (field->HasRequired) text += field->Required ? " NOT NULL" : " NULLABLE";
    if (field->HasDefault) text += " DEFAULT " + field->DefaultText;
    if (field->HasMinimum) text += " MIN " + field->MinimumText;
    if (field->HasMaximum) text += " MAX " + field->MaximumText;
    if (field->HasDescription) text += " DESC " + field->Description;
    if (field->HasCharCase) text += " CASE " + std::to_string(field->CharCase);
    if (field->HasCompression) text += " COMPRESS " + std::to_string(field->Compression);
    if (field->IfNotExists) text += " IFNOT";
    if (field->IfExists) text += " IF";
  }
  return text;
}

std::string Indexes(const TDataQuery& query) {
  std::string text;
  for (const auto& index : query.CreateIndexes) {
    if (!text.empty()) text += "; ";
    if (index->IsAdd) text += "ADD ";
    if (index->IsRedefine) text += "REDEFINE ";
    if (index->IsDrop) text += "DROP ";
    // The primary key has an empty name, so its text starts with the colon. ":UNS3(a DESC)" reads
    // as unnamed, unique, no case, no key statistics, compression 3, on a descending.
    text += index->IndexName + ":";
    if (index->Unique) text += "U";
    if (index->NoCase) text += "N";
    if (index->NoKeyStats) text += "S";
    // The compression number is printed even when it is 0, so a plain index on a shows as "0(a)"
    // after its colon.
    text += std::to_string(index->Compression) + "(";
    for (std::size_t i = 0; i < index->Fields.size(); ++i) {
      text += (i > 0 ? "," : "") + index->Fields[i].FieldName +
              (index->Fields[i].Descending ? " DESC" : "");
    }
    text += ")";
  }
  return text;
}

// The cases also pin down less obvious results. A column's own UNIQUE yields an index named after
// the column ("b:U0(b)"), a constraint name given to a primary key is not kept as the index name,
// and DROP PRIMARY KEY leaves an entry with no fields. A description on a column stays with that
// column and does not become the table's.
TEST_F(DefinitionGrammarTest, CreateAndAlterStatementsGiveTheirDefinitions) {
  struct Case {
    const char* sql;
    const char* columns;
    const char* indexes;
    const char* description;  // the table's; "-" when none was given
  } const cases[] = {
      {"CREATE TABLE t (a INTEGER, b VARCHAR(20) NOT NULL DEFAULT 'x', PRIMARY KEY (a) "
       "DESCRIPTION 'd')",
       "a 6/0; b 1/20 NOT NULL DEFAULT x", ":0(a)", "d"},
      {"CREATE TABLE t (a INTEGER PRIMARY KEY, b INTEGER UNIQUE)", "a 6/0; b 6/0",
       ":0(a); b:U0(b)", "-"},
      {"CREATE TABLE t (a INTEGER DESCRIPTION 'x')", "a 6/0 DESC x", "", "-"},
      {"CREATE TABLE t (a INTEGER DEFAULT -5, b TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
       "a 6/0 DEFAULT -5; b 11/0 DEFAULT CURRENT_TIMESTAMP", "", "-"},
      {"CREATE TABLE IF NOT EXISTS t (a VARCHAR(5) MIN 'a' MAX 'z' CHARCASE UPPER COMPRESS 3, "
       "CONSTRAINT pk UNIQUE NOCASE PRIMARY KEY (a DESC) COMPRESS FULL NOKEYSTATS)",
       "a 1/5 MIN a MAX z CASE 2 COMPRESS 3", ":UNS3(a DESC)", "-"},
      {"CREATE NOCASE INDEX i ON t (a DESC)", "", "i:N0(a DESC)", "-"},
      {"CREATE UNIQUE NOCASE INDEX IF NOT EXISTS i ON t (a, b ASC) COMPRESS DUPBYTE", "",
       "i:UN1(a,b)", "-"},
      {"ALTER TABLE t ADD COLUMN IF NOT EXISTS c CHAR(10) AT 2, DROP d, REDEFINE e f INTEGER",
       "ADD c 1/10 AT 2 IFNOT; DROP d; REDEFINE e->f 6/0", "", "-"},
      {"ALTER TABLE t REDEFINE e DEFAULT 0", "REDEFINE e DEFAULT 0", "", "-"},
      {"ALTER TABLE t REDEFINE COLUMN IF EXISTS e NULLABLE", "REDEFINE e NULLABLE IF", "", "-"},
      {"ALTER TABLE t DROP PRIMARY KEY", "", "DROP :0()", "-"},
      {"ALTER TABLE t ADD CONSTRAINT x PRIMARY KEY (a), REDEFINE PRIMARY KEY (b) DESCRIPTION 'n'",
       "", "ADD :0(a); REDEFINE :0(b)", "n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    const TDataQuery& query = Parse(row.sql);
    EXPECT_EQ(Columns(query), row.columns);
    EXPECT_EQ(Indexes(query), row.indexes);
    // The dash keeps "no description given" apart from a description that is an empty string.
    EXPECT_EQ(query.HasDescription ? query.Description : "-", row.description);
    EXPECT_EQ(query.TargetTableName, "t");
  }
}

TEST_F(DefinitionGrammarTest, TableOptions) {
  const TDataQuery& query = Parse(
      "CREATE TABLE t (a VARCHAR(30), b INTEGER, PRIMARY KEY (b) TEXT INDEX (a) STOP WORDS "
      "'and or ' + 'the' SPACE CHARS ' -' INCLUDE CHARS '#' DESCRIPTION 'x' INDEX PAGE SIZE "
      "8192 BLOB BLOCK SIZE 1024 USER MINOR VERSION 3 USER MAJOR VERSION 2 LAST AUTOINC 100)");
  // Asserts rather than expects, because the next line dereferences the pointer.
  ASSERT_NE(query.TextIndex, nullptr);
  ASSERT_EQ(query.TextIndex->Fields.size(), 1u);
  // The two literals are joined before being split at spaces: 'and or ' + 'the' becomes "and or
  // the". Without the trailing space in the first, the last two words would merge into "orthe".
  EXPECT_EQ(query.StopWords, (std::vector<std::string>{"and", "or", "the"}));
  EXPECT_TRUE(query.SpaceChars.test(' ') && query.SpaceChars.test('-'));
  // With both characters already tested, a count of 2 proves the set holds nothing else.
  EXPECT_EQ(query.SpaceChars.count(), 2u);
  EXPECT_TRUE(query.IncludeChars.test('#'));
  EXPECT_EQ(query.IndexPageSize, 8192);
  EXPECT_EQ(query.BlobBlockSize, 1024);
  EXPECT_EQ(query.UserMajorVersion, 2);
  EXPECT_EQ(query.UserMinorVersion, 3);
  EXPECT_EQ(query.LastAutoInc, 100);
  EXPECT_TRUE(query.AlterChanged);
  // This parse replaces the query that the reference above points to, so it has to stay the last
  // check.
  EXPECT_TRUE(Parse("ALTER TABLE t NOBACKUP").NoBackup);
}

TEST_F(DefinitionGrammarTest, MaintenanceAndTransactionStatements) {
  const TDataQuery& transfer = Parse(
      "EXPORT TABLE t TO \"C:\\out\\t.txt\" DELIMITER ';' WITH HEADERS COLUMNS (a, b) "
      "DATE 'dd.mm.yyyy' DECIMAL ','");
  // Backslashes in a double-quoted name are kept literally: the C++ "\\t" is a backslash and a t,
  // and the grammar does not turn them into a tab.
  EXPECT_EQ(transfer.FileName, "C:\\out\\t.txt");
  EXPECT_EQ(transfer.Delimiter, ';');
  EXPECT_TRUE(transfer.WithHeaders);
  EXPECT_EQ(transfer.TransferColumns, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(transfer.DateFormat, "dd.mm.yyyy");
  // The statement gives no TIME clause, so this is the default; the date format and decimal
  // separator were set explicitly.
  EXPECT_EQ(transfer.TimeFormat, "hh:mm:ss.zzz ampm");
  EXPECT_EQ(transfer.DecimalSeparator, ',');

  const TDataQuery& import = Parse("IMPORT TABLE t EXCLUSIVE FROM x");
  EXPECT_EQ(import.StatementType, kStatementImportTable);
  EXPECT_TRUE(import.TransferExclusive);
  EXPECT_EQ(import.FileName, "x");
  EXPECT_EQ(import.Delimiter, ',');
  EXPECT_EQ(import.DateFormat, "yyyy-mm-dd");
  EXPECT_EQ(import.DecimalSeparator, '.');
  // An empty delimiter is stored as the null character, distinct from the comma used when the
  // clause is absent.
  EXPECT_EQ(Parse("IMPORT TABLE t FROM x DELIMITER ''").Delimiter, '\0');

  EXPECT_EQ(Parse("DROP INDEX t.i").IndexName, "i");
  // Without a dot the single name is the table and the index name stays empty.
  EXPECT_EQ(Parse("DROP INDEX t").IndexName, "");
  const TDataQuery& optimize = Parse("OPTIMIZE TABLE IF EXISTS t ON i NOBACKUP");
  EXPECT_TRUE(optimize.IfExists && optimize.NoBackup);
  EXPECT_EQ(optimize.IndexName, "i");
  EXPECT_TRUE(Parse("REPAIR TABLE t FORCEINDEXREBUILD").ForceIndexRebuild);
  EXPECT_EQ(Parse("RENAME TABLE a TO b").NewTableName, "b");
  EXPECT_EQ(Parse("START TRANSACTION WITH a, b, c").TransactionTables.size(), 3u);
  EXPECT_TRUE(Parse("START TRANSACTION").TransactionTables.empty());
  EXPECT_TRUE(Parse("COMMIT WORK FLUSH").CommitFlush);
  EXPECT_EQ(Parse("ROLLBACK WORK").StatementType, kStatementRollback);
  EXPECT_EQ(Parse("EMPTY TABLE \"/data/x\\t\"").TargetTableName, "/data/x\\t");
}

// Messages quote the offending token as written, including its quotes, and name the statement as
// far as it was recognised, hence "CREATE UNIQUE" when INDEX is missing. In the first case the
// comma makes LAST a column name and AUTOINC its type, so 100 is the surprise; TableOptions writes
// the same option without a comma. 99999999999 exceeds a 32-bit integer and is refused instead of
// wrapping.
TEST_F(DefinitionGrammarTest, GrammarErrors) {
  struct Case {
    const char* sql;
    const char* message;
  } const cases[] = {
      {"CREATE TABLE t (a INTEGER, LAST AUTOINC 100)",
       "Expected ) but instead found 100 in CREATE TABLE SQL statement"},
      {"CREATE TABLE t (a INTEGER DEFAULT (1))",
       "Expected default expression but instead found ( in CREATE TABLE SQL statement"},
      {"CREATE TABLE t (a INTEGER MAX x)",
       "Expected maximum expression but instead found x in CREATE TABLE SQL statement"},
      {"CREATE TABLE t (a)", "Expected SQL data type but instead found ) in CREATE TABLE SQL "
                             "statement"},
      {"CREATE TABLE t (a CHAR(5) CHARCASE MIXED)",
       "Expected UPPER, LOWER, or NOCHANGE but instead found MIXED in CREATE TABLE SQL "
       "statement"},
      {"CREATE UNIQUE i ON t (a)", "Expected INDEX but instead found i in CREATE UNIQUE SQL "
                                  "statement"},
      {"CREATE INDEX i ON t (a) COMPRESS SOME",
       "Expected FULL, DUPBYTE, TRAILBYTE, or NONE but instead found SOME in CREATE INDEX SQL "
       "statement"},
      {"CREATE INDEX 'i' ON t (a)",
       "Expected index name but instead found 'i' in CREATE INDEX SQL statement"},
      {"ALTER TABLE t USER OLD VERSION 1",
       "Expected MAJOR or MINOR but instead found OLD in ALTER TABLE SQL statement"},
      {"ALTER TABLE t ADD c INTEGER AT x",
       "Expected Integer but instead found x in ALTER TABLE SQL statement"},
      {"ALTER TABLE t ADD c INTEGER AT 99999999999",
       "Expected Integer but instead found 99999999999 in ALTER TABLE SQL statement"},
      {"EXPORT TABLE t TO 'C:\\out\\t.txt'",
       "Expected file name but instead found 'C:\\out\\t.txt' in EXPORT TABLE SQL statement"},
      {"RENAME TABLE a b", "Expected TO but instead found b in RENAME TABLE SQL statement"},
      {"EMPTY TABLE IF t", "Expected EXISTS but instead found t in EMPTY TABLE SQL statement"},
      {"COMMIT NOW", "Expected end of statement but instead found NOW in COMMIT SQL statement"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    EXPECT_EQ(ParseError(row.sql), row.message);
  }
  // A delimiter must be a string constant.
  EXPECT_NE(ParseError("EXPORT TABLE t TO x DELIMITER 44").find("EXPORT TABLE SQL statement"),
            std::string::npos);
}

}  // namespace
}  // namespace dbe::testing
