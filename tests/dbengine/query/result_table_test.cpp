// The result table of a canned SELECT: the hidden fields after the result columns (each AVG's
// count, each STDDEV's count and sum, an INTERSECT mark), the grouping's own index, the BLOB
// block size of its source tables, and where its files lie: in memory while small, on disk in
// the private folder once they outgrow the engine's threshold, gone with the statement.
#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_bytes.h"

#include "dbengine/core/error_code_of.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

class ResultTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.request_live = false;
    db_.CreateTable("t", {{"id", classlib::ftInteger}, {"grp", classlib::ftInteger},
                          {"amount", classlib::ftInteger}},
                    {{"", {1}, true}}, {{"1", "1", "10"}, {"2", "1", "20"}, {"3", "2", "30"}});
  }
  // The result's hidden fields as "name type".
  std::vector<std::string> HiddenFields() {
    std::vector<std::string> fields;
    for (std::int32_t i = 1; i <= db_.result->GetFieldCount(); ++i) {
      const TFieldDescriptor& field = db_.result->GetFieldDescByIndex(i);
      if (field.Hidden) fields.push_back(field.Name + " " + std::to_string(field.DataType));
    }
    return fields;
  }
  // The names of the files in the folder (the database's and the session's private one).
  std::set<std::string> FileNames() const {
    std::set<std::string> names;
    for (const auto& [name, bytes] : db_.TableFiles("")) names.insert(name);
    return names;
  }
  QueryDatabase db_;
};

TEST_F(ResultTableTest, AggregatesAndIntersectKeepTheirPartsInHiddenFields) {
  EXPECT_EQ(db_.Select("SELECT grp, AVG(amount), STDDEV(amount), COUNT(*) FROM t GROUP BY grp"),
            Rows({{"1", "15", "7.07106781186548", "2"}, {"2", "30", "0", "1"}}));
  EXPECT_EQ(HiddenFields(), (std::vector<std::string>{"Sys__Avg__Count5 6",
                                                      "Sys__StdDev__Count6 6",
                                                      "Sys__StdDev__Sum7 7"}));
  EXPECT_EQ(db_.Select("SELECT id FROM t INTERSECT SELECT id FROM t WHERE grp = 1"),
            Rows({{"1"}, {"2"}}));
  EXPECT_EQ(HiddenFields(), (std::vector<std::string>{"Sys__Intersect__Mark2 4"}));
  EXPECT_EQ(db_.Select("SELECT id FROM t UNION SELECT id FROM t"), Rows({{"1"}, {"2"}, {"3"}}));
  EXPECT_TRUE(HiddenFields().empty());
}

// The hidden fields hold each group's parts: AVG's count of values, STDDEV's count and sum
// (NULLs are not values).
TEST_F(ResultTableTest, HiddenAggregatePartsHoldEachGroupsCountAndSum) {
  db_.Change("INSERT INTO t (id, grp) VALUES (4, 1)");
  EXPECT_EQ(db_.Select("SELECT grp, AVG(amount), STDDEV(amount) FROM t GROUP BY grp"),
            Rows({{"1", "15", "7.07106781186548"}, {"2", "30", "0"}}));
  Rows hidden;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(db_.result->GetRecordSize()));
  db_.result->SetToBegin();
  while (db_.result->GetNextRecord(record) == 0) {
    std::vector<Cell> row;
    for (std::int32_t i = 1; i <= db_.result->GetFieldCount(); ++i) {
      if (db_.result->GetFieldDescByIndex(i).Hidden) {
        row.push_back(FieldText(*db_.result, i, record));
      }
    }
    hidden.push_back(std::move(row));
  }
  EXPECT_EQ(hidden, Rows({{"2", "2", "30"}, {"1", "1", "30"}}));
}

// A canned result's plain columns name the table and field they come from, as a live result's
// do, never the result table's own temporary name; computed columns name none.
TEST_F(ResultTableTest, PlainColumnsNameTheirRealOrigin) {
  EXPECT_EQ(db_.Select("SELECT x.amount AS a, id * 2 FROM t x WHERE id = 1 ORDER BY a"),
            Rows({{"10", "2"}}));
  const TFieldDescriptor& plain = db_.result->GetFieldDescByIndex(1);
  EXPECT_EQ(plain.Origin, "x.amount");
  EXPECT_EQ(plain.OriginDatabase, db_.directory.GetPath());
  EXPECT_EQ(plain.SourceFieldNumber, 1);
  EXPECT_EQ(db_.result->GetFieldDescByIndex(2).Origin, "");
}

TEST_F(ResultTableTest, GroupingHasItsOwnIndex) {
  EXPECT_EQ(db_.Select("SELECT grp, COUNT(*) FROM t GROUP BY grp"), Rows({{"1", "2"}, {"2", "1"}}));
  ASSERT_EQ(db_.result->GetIndexCount(), 1);
  const TIndexDescriptor& group_by = db_.result->GetIndexDesc(1);
  EXPECT_EQ(group_by.Name, "GroupBy");
  EXPECT_FALSE(group_by.Unique);
  EXPECT_EQ(group_by.FieldCount, 1);
  EXPECT_EQ(group_by.FieldNumbers[0], 1);
  // Without ORDER BY the primary index is the grouping's, made unique by RecordID; it keeps no
  // name, as no table's primary index does.
  const TIndexDescriptor& primary = db_.result->GetIndexDesc(0);
  EXPECT_EQ(primary.Name, "");
  EXPECT_TRUE(primary.Unique);
  ASSERT_EQ(primary.FieldCount, 2);
  EXPECT_EQ(primary.FieldNumbers[0], 1);
  EXPECT_EQ(primary.FieldNumbers[1], kRecordIDFieldNumber);
  // With ORDER BY the primary index is the order's.
  EXPECT_EQ(db_.Select("SELECT grp, COUNT(*) FROM t GROUP BY grp ORDER BY grp DESC"),
            Rows({{"2", "1"}, {"1", "2"}}));
  EXPECT_TRUE(db_.result->GetIndexDesc(0).DescendingFields[0]);
  EXPECT_EQ(db_.result->GetIndexDesc(1).Name, "GroupBy");
}

// A canned result's table is a temporary one named without extension, which messages call
// "query (" + its name + ")"; SELECT @@IDENTITY's result has the one integer field Identity.
TEST_F(ResultTableTest, TheResultTablesNameAndTheIdentityField) {
  db_.request_live = false;
  db_.Select("SELECT id, amount FROM t ORDER BY amount");
  const std::string name = db_.result->TableName();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name.find('.'), std::string::npos);
  EXPECT_EQ(db_.result->GetTableName(), "query (" + name + ")");
  db_.Change("CREATE TABLE a (id AUTOINC, x INTEGER, PRIMARY KEY (id))");
  db_.Change("INSERT INTO a (x) VALUES (1)");
  db_.Change("INSERT INTO a (x) VALUES (2)");
  EXPECT_EQ(db_.Select("SELECT @@IDENTITY"), Rows({{"2"}}));
  ASSERT_EQ(db_.result->GetFieldCount(), 1);
  const TFieldDescriptor& identity = db_.result->GetFieldDescByIndex(1);
  EXPECT_EQ(identity.Name, "Identity");
  EXPECT_EQ(identity.FieldNumber, 1);
  EXPECT_EQ(identity.DataType, kDataTypeInteger);
}

TEST_F(ResultTableTest, BlobBlockSizeIsTheLargestOfItsSources) {
  db_.Change("CREATE TABLE notes (id INTEGER, memo MEMO, PRIMARY KEY (id) BLOB BLOCK SIZE 2048)");
  db_.Change("INSERT INTO notes (id, memo) VALUES (1, 'text')");
  EXPECT_EQ(db_.Select("SELECT t.id, n.memo FROM t, notes n WHERE t.id = n.id"),
            Rows({{"1", "text"}}));
  EXPECT_EQ(db_.result->GetBlobBlockSize(), 2048);
  db_.Select("SELECT id FROM t");
  EXPECT_EQ(db_.result->GetBlobBlockSize(), 512);
}

TEST_F(ResultTableTest, ALongSortKeyGetsPagesLargeEnoughForIt) {
  db_.Change("CREATE TABLE w (id INTEGER, a VARCHAR(500), b VARCHAR(500), c VARCHAR(500), "
             "PRIMARY KEY (id))");
  db_.Change("INSERT INTO w (id, a, b, c) VALUES (1, 'x', 'y', 'z')");
  db_.Change("INSERT INTO w (id, a, b, c) VALUES (2, 'x', 'y', 'a')");
  // Three keys of about 1,500 bytes do not fit a page of 4,096 bytes.
  EXPECT_EQ(db_.Select("SELECT id, a, b, c FROM w ORDER BY a, b, c"),
            Rows({{"2", "x", "y", "a"}, {"1", "x", "y", "z"}}));
  EXPECT_EQ(db_.result->GetIndexPageSize(), 16384);
  db_.Select("SELECT id FROM w ORDER BY id");
  EXPECT_EQ(db_.result->GetIndexPageSize(), 4096);
}

TEST_F(ResultTableTest, SmallResultLeavesNoFileInThePrivateFolder) {
  const std::set<std::string> before = FileNames();
  EXPECT_EQ(db_.Select("SELECT grp, COUNT(*) FROM t GROUP BY grp"), Rows({{"1", "2"}, {"2", "1"}}));
  EXPECT_EQ(db_.Select("SELECT id, amount FROM t ORDER BY amount DESC"),
            Rows({{"3", "30"}, {"2", "20"}, {"1", "10"}}));
  EXPECT_EQ(FileNames(), before);
}

TEST_F(ResultTableTest, LargeResultMovesToDiskAndKeepsEveryRow) {
  constexpr int kRows = 3000;
  const auto title_of = [](int id) {
    return "title " + std::string(60, static_cast<char>('a' + id % 26)) + std::to_string(id);
  };
  Rows rows;
  Rows newest_first;
  for (int id = 1; id <= kRows; ++id) {
    rows.push_back({std::to_string(id), title_of(id)});
    newest_first.push_back({title_of(kRows + 1 - id), std::to_string(kRows + 1 - id)});
  }
  db_.CreateTable("big", {{"id", classlib::ftInteger}, {"title", classlib::ftString, 80}},
                  {{"", {1}, true}}, rows);
  const std::set<std::string> before = FileNames();
  // Small caches write the result's pages out as it fills, past a small threshold.
  db_.engine.TemporaryFileMemoryBytes = 64 * 1024;
  db_.engine.MaxDataBufferCount = 4;
  db_.engine.MaxIndexBufferCount = 4;
  EXPECT_TRUE(db_.Select("SELECT title, id FROM big ORDER BY id DESC") == newest_first);
  EXPECT_GT(FileNames().size(), before.size()) << "the result stayed in memory";
  db_.statement.reset();
  EXPECT_EQ(FileNames(), before);
}

}  // namespace
}  // namespace dbe::testing

namespace dbe::testing {
namespace {

// The keys of a canned result: without ORDER BY or grouping, the driver table's primary-key
// columns that the result holds, then RecordID; a DISTINCT result's "Distinct" index on the
// rows' hashes.
class ResultKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.request_live = false;
    db_.Change("CREATE TABLE d (a INTEGER, b INTEGER, c VARCHAR(10), m MEMO, "
               "PRIMARY KEY (b, a DESC))");
    db_.Change("INSERT INTO d (a, b, c) VALUES (1, 2, 'x')");
    db_.Change("INSERT INTO d (a, b, c) VALUES (1, 1, 'y')");
    db_.Change("INSERT INTO d (a, b, c) VALUES (2, 1, 'x')");
    db_.CreateTable("u", {{"k", classlib::ftInteger}}, {{"", {1}, true}}, {{"7"}});
  }
  // The primary index's fields as "number" or "number DESC", RecordID as "RecordID".
  std::vector<std::string> PrimaryKey() {
    const TIndexDescriptor& primary = db_.result->GetIndexDesc(0);
    std::vector<std::string> fields;
    for (std::int32_t i = 0; i < primary.FieldCount; ++i) {
      const auto at = static_cast<std::size_t>(i);
      const std::uint16_t number = primary.FieldNumbers[at];
      std::string field =
          number == kRecordIDFieldNumber ? std::string("RecordID") : std::to_string(number);
      if (primary.DescendingFields[at]) field += " DESC";
      fields.push_back(field);
    }
    return fields;
  }
  QueryDatabase db_;
};

TEST_F(ResultKeyTest, AnUnorderedResultIsKeyedByTheDriversPrimaryKeyColumnsItHolds) {
  struct Case {
    const char* sql;
    std::vector<std::string> key;
    Rows rows;
  };
  // The driver is walked in its key order (b, then a descending): rows 3, 2, 1.
  const Case cases[] = {
      {"SELECT c, a, b FROM d",
       {"3", "2 DESC", "RecordID"},
       Rows({{"x", "2", "1"}, {"y", "1", "1"}, {"x", "1", "2"}})},
      // Only the key columns the result holds, each where the result has it.
      {"SELECT b, c FROM d", {"1", "RecordID"}, Rows({{"1", "x"}, {"1", "y"}, {"2", "x"}})},
      {"SELECT c FROM d", {"RecordID"}, Rows({{"x"}, {"y"}, {"x"}})},
      {"SELECT c, a + 1, b FROM d",
       {"3", "RecordID"},
       Rows({{"x", "3", "1"}, {"y", "2", "1"}, {"x", "2", "2"}})},
      // The driver is the first table; another table's columns are no part of the key.
      {"SELECT u.k, d.b FROM d, u WHERE d.a = 2", {"2", "RecordID"}, Rows({{"7", "1"}})},
      {"SELECT u.k, d.b FROM u, d WHERE d.a = 2", {"1", "RecordID"}, Rows({{"7", "1"}})},
      // A RIGHT OUTER JOIN is turned round: its table drives.
      {"SELECT u.k, d.b FROM u RIGHT OUTER JOIN d ON u.k = d.b",
       {"2", "RecordID"},
       Rows({{std::nullopt, "1"}, {std::nullopt, "1"}, {std::nullopt, "2"}})},
      // ORDER BY and grouping keep their own keys.
      {"SELECT a, b FROM d ORDER BY a",
       {"1", "RecordID"},
       Rows({{"1", "1"}, {"1", "2"}, {"2", "1"}})},
      {"SELECT b, COUNT(*) FROM d GROUP BY b", {"1", "RecordID"}, Rows({{"1", "2"}, {"2", "1"}})},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    EXPECT_EQ(db_.Select(row.sql), row.rows);
    EXPECT_EQ(PrimaryKey(), row.key);
  }
}

// A key holds the first 127 ORDER BY items and RecordID, however many items there are.
TEST_F(ResultKeyTest, ALongOrderByKeysOnItsFirstItemsAndRecordID) {
  std::string order_by;
  std::vector<std::string> key;
  for (int i = 0; i < 130; ++i) {
    order_by += std::string(i == 0 ? "" : ", ") + (i % 2 == 0 ? "b" : "a DESC");
    if (i < 127) key.push_back(i % 2 == 0 ? "2" : "1 DESC");
  }
  key.push_back("RecordID");
  EXPECT_EQ(db_.Select("SELECT a, b FROM d ORDER BY " + order_by),
            Rows({{"2", "1"}, {"1", "1"}, {"1", "2"}}));
  EXPECT_EQ(PrimaryKey(), key);
}

TEST_F(ResultKeyTest, ADistinctResultFindsItsRowsByTheirHashes) {
  // Each value keeps the RecordID of its first row in the driver's key order: "y" 2, "x" 3.
  EXPECT_EQ(db_.Select("SELECT DISTINCT c FROM d"), Rows({{"y"}, {"x"}}));
  ASSERT_EQ(db_.result->GetIndexCount(), 1);
  const TIndexDescriptor& distinct = db_.result->GetIndexDesc(1);
  EXPECT_EQ(distinct.Name, "Distinct");
  EXPECT_FALSE(distinct.Unique);
  EXPECT_EQ(distinct.Compression, kLeadingCompression);
  ASSERT_EQ(distinct.FieldCount, 1);
  EXPECT_EQ(distinct.FieldNumbers[0], kRecordHashFieldNumber);
  // Each row is found on that index by the hash of its values.
  TDataCursor& result = *db_.result;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(result.GetRecordSize()));
  result.SetToBegin();
  std::int32_t rows = 0;
  while (result.GetNextRecord(record) == 0) {
    ++rows;
    const TMD5Digest hash = result.ComputeRecordHash(record);
    EXPECT_TRUE(std::equal(hash.begin(), hash.end(), record.begin() + kRecordHashAt));
  }
  EXPECT_EQ(rows, 2);
  // Without DISTINCT there is no such index.
  db_.Select("SELECT c FROM d");
  EXPECT_EQ(db_.result->GetIndexCount(), 0);
}

// A canned result of one table keyed on RecordID alone keeps its source rows' RecordIDs, and
// with them the source's order; any other result numbers its rows as it stores them.
TEST_F(ResultKeyTest, APlainResultOfOneTableKeepsItsSourceRowsRecordIDs) {
  // Stored in the order 3, 1, 2 of k: the key order differs from the RecordIDs' (2, 3, 1).
  db_.Change("CREATE TABLE s (k INTEGER, name VARCHAR(10), PRIMARY KEY (k))");
  db_.Change("INSERT INTO s (k, name) VALUES (3, 'c')");
  db_.Change("INSERT INTO s (k, name) VALUES (1, 'a')");
  db_.Change("INSERT INTO s (k, name) VALUES (2, 'a')");
  struct Case {
    const char* sql;
    // Each stored row's RecordID and first column, in the result's order.
    std::vector<std::pair<std::int32_t, std::string>> rows;
  };
  const Case cases[] = {
      {"SELECT name FROM s", {{1, "c"}, {2, "a"}, {3, "a"}}},
      {"SELECT name FROM s WHERE k >= 2", {{1, "c"}, {3, "a"}}},
      {"SELECT name FROM s TOP 2", {{2, "a"}, {3, "a"}}},
      // DISTINCT keeps the RecordID of each value's first row in the driver's key order.
      {"SELECT DISTINCT name FROM s", {{1, "c"}, {2, "a"}}},
      // Keyed on a column too, or over two tables: the rows are numbered as they are stored.
      {"SELECT k, name FROM s", {{1, "1"}, {2, "2"}, {3, "3"}}},
      {"SELECT s.name FROM s, u", {{1, "a"}, {2, "a"}, {3, "c"}}},
  };
  TDataCursor* result = nullptr;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    db_.Select(row.sql);
    result = db_.result;
    std::vector<std::uint8_t> record(static_cast<std::size_t>(result->GetRecordSize()));
    std::vector<std::pair<std::int32_t, std::string>> stored;
    result->SetToBegin();
    while (result->GetNextRecord(record) == 0) {
      stored.emplace_back(RecordIDOf(record), FieldText(*result, 1, record).value_or("NULL"));
    }
    EXPECT_EQ(stored, row.rows);
  }
}

}  // namespace
}  // namespace dbe::testing

namespace dbe::testing {
namespace {

// A live result's columns are field definitions on the source table's own cursor: each plain
// column says where it comes from (the correlation name's table and the database), and
// RecordID keeps the built-in field's number.
TEST(LiveColumnsTest, PlainColumnsCarryTheirOriginAndRecordIDItsOwnNumber) {
  QueryDatabase db;
  db.CreateTable("t", {{"id", classlib::ftInteger}, {"amount", classlib::ftInteger}},
                 {{"", {1}, true}}, {{"1", "10"}, {"2", "20"}});
  EXPECT_EQ(db.Select("SELECT amount, RecordID FROM t x"), Rows({{"10", "1"}, {"20", "2"}}));
  ASSERT_TRUE(db.statement->LiveResult);
  ASSERT_EQ(db.result->GetFieldCount(), 2);
  const TFieldDescriptor& amount = db.result->GetFieldDescByIndex(1);
  EXPECT_EQ(amount.FieldNumber, 1);
  EXPECT_EQ(amount.SourceFieldNumber, 2);
  EXPECT_EQ(amount.Origin, "x.amount");
  EXPECT_EQ(amount.OriginDatabase, db.directory.GetPath());
  // The result name of RecordID is made unique against the built-in field's own name.
  const TFieldDescriptor& record_id = db.result->GetFieldDescByIndex(2);
  EXPECT_EQ(record_id.Name, "RecordID_1");
  EXPECT_EQ(record_id.FieldNumber, kRecordIDFieldNumber);
  EXPECT_EQ(record_id.SourceFieldNumber, kRecordIDFieldNumber);
  EXPECT_EQ(record_id.Origin, "x.RecordID");
  // A star's columns are defined the same way: their origin names the correlation name.
  EXPECT_EQ(db.Select("SELECT * FROM t x"), Rows({{"1", "10"}, {"2", "20"}}));
  ASSERT_TRUE(db.statement->LiveResult);
  EXPECT_EQ(db.result->GetFieldDescByIndex(1).Origin, "x.id");
  EXPECT_EQ(db.result->GetFieldDescByIndex(2).OriginDatabase, db.directory.GetPath());
}

// The system fields' names are taken from the first result column on: an alias RecordID or
// RecordHash in any letter case, or the RecordID column itself, is numbered, live or canned,
// grouped or not; RecordID read later in the list gives each row's own number.
TEST(LiveColumnsTest, ColumnsNamedAfterTheSystemFieldsAreNumbered) {
  QueryDatabase db;
  db.CreateTable("t", {{"x", classlib::ftInteger}, {"s", classlib::ftString, 10}},
                 {{"", {1}, true}}, {{"10", "a"}, {"20", "b"}});
  struct Row {
    const char* sql;
    std::vector<std::string> names;
    Rows rows;
  } const rows[] = {
      {"SELECT x AS RecordID, s FROM t", {"RecordID_1", "s"}, Rows({{"10", "a"}, {"20", "b"}})},
      {"SELECT x AS recordhash FROM t", {"recordhash_1"}, Rows({{"10"}, {"20"}})},
      {"SELECT RecordID FROM t", {"RecordID_1"}, Rows({{"1"}, {"2"}})},
      {"SELECT RecordID, x FROM t", {"RecordID_1", "x"}, Rows({{"1", "10"}, {"2", "20"}})},
      {"SELECT x AS RecordID, s FROM t GROUP BY x, s", {"RecordID_1", "s"},
       Rows({{"10", "a"}, {"20", "b"}})},
      {"SELECT s, RecordID, x AS RecordID FROM t", {"s", "RecordID_1", "RecordID_2"},
       Rows({{"a", "1", "10"}, {"b", "2", "20"}})},
  };
  for (const bool live : {true, false}) {
    db.request_live = live;
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(live ? "live: " : "canned: ") + row.sql);
      EXPECT_EQ(db.Select(row.sql), row.rows);
      EXPECT_EQ(db.ColumnNames(), row.names);
    }
  }
}

// A live result's RecordID column, read by its field number, gives the row's RecordID.
TEST(LiveColumnsTest, RecordIDReadByItsFieldNumberGivesTheRowsNumber) {
  QueryDatabase db;
  db.CreateTable("t", {{"x", classlib::ftInteger}}, {{"", {1}, true}}, {{"10"}, {"20"}});
  db.Select("SELECT x, RecordID FROM t");
  ASSERT_TRUE(db.statement->LiveResult);
  std::vector<std::uint8_t> record(static_cast<std::size_t>(db.result->GetRecordSize()));
  db.result->SetToBegin();
  ASSERT_EQ(db.result->GetNextRecord(record), 0);
  std::array<std::uint8_t, 4> value{};
  EXPECT_FALSE(db.result->GetField(kRecordIDFieldNumber, record, value));
  EXPECT_EQ(ReadInt32LE(value), 1);
}


}  // namespace
}  // namespace dbe::testing

namespace dbe::testing {
namespace {

// LASTAUTOINC and IDENT_CURRENT read the last increment of the table they name, opened with the
// statement and refreshed at each run.
TEST(AutoIncTablesTest, CallsReadTheNamedTablesLastIncrementAtEachRun) {
  QueryDatabase db;
  db.Change("CREATE TABLE a (id AUTOINC, x INTEGER, PRIMARY KEY (id))");
  db.Change("CREATE TABLE b (id AUTOINC, PRIMARY KEY (id))");
  db.Change("INSERT INTO a (x) VALUES (1)");
  db.Change("INSERT INTO a (x) VALUES (2)");
  db.Change("INSERT INTO b (id) VALUES (7)");
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live ? "live" : "canned");
    db.request_live = live;
    EXPECT_EQ(db.Select("SELECT x, LASTAUTOINC('a'), IDENT_CURRENT('b') FROM a"),
              Rows({{"1", "2", "7"}, {"2", "2", "7"}}));
  }
  // A run again sees an increment made since the statement was prepared.
  db.Select("SELECT x, LASTAUTOINC('a') FROM a WHERE x = 1");
  auto statement = std::move(db.statement);
  db.Change("INSERT INTO a (x) VALUES (3)");
  TDataCursor* result = nullptr;
  statement->Execute(result);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(ReadRows(*result), Rows({{"1", "3"}}));
  EXPECT_EQ(db.Change("UPDATE a SET x = LASTAUTOINC('a') + 10 WHERE x = 1"), 1);
  EXPECT_EQ(db.Select("SELECT x FROM a WHERE id = 1"), Rows({{"13"}}));
}

// Every clause reads the named table's last increment: the values of an INSERT, the WHERE of
// each statement kind, a join condition and HAVING; a table that does not exist is refused as
// it is in the select list.
TEST(AutoIncTablesTest, EveryClauseReadsTheNamedTablesLastIncrement) {
  QueryDatabase db;
  db.Change("CREATE TABLE a (id AUTOINC, x INTEGER, PRIMARY KEY (id))");
  db.Change("CREATE TABLE b (id INTEGER, ref INTEGER, PRIMARY KEY (id))");
  db.Change("INSERT INTO a (x) VALUES (1)");
  db.Change("INSERT INTO a (x) VALUES (2)");
  EXPECT_EQ(db.Change("INSERT INTO b (id, ref) VALUES (1, LASTAUTOINC('a'))"), 1);
  EXPECT_EQ(db.Change("INSERT INTO b (id, ref) VALUES (2, IDENT_CURRENT('a') - 2)"), 1);
  EXPECT_EQ(db.Change("INSERT INTO b (id, ref) VALUES (3, 1)"), 1);
  EXPECT_EQ(db.Select("SELECT id, ref FROM b"), Rows({{"1", "2"}, {"2", "0"}, {"3", "1"}}));
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live ? "live" : "canned");
    db.request_live = live;
    EXPECT_EQ(db.Select("SELECT id FROM b WHERE ref = LASTAUTOINC('a')"), Rows({{"1"}}));
    EXPECT_EQ(db.Select("SELECT id FROM b WHERE ref + 1 IN "
                        "(SELECT ref FROM b WHERE ref <> LASTAUTOINC('a'))"),
              Rows({{"2"}}));
    EXPECT_EQ(db.Select("SELECT b.id, a.x FROM b INNER JOIN a ON a.id = b.ref "
                        "AND a.id = IDENT_CURRENT('a')"),
              Rows({{"1", "2"}}));
    EXPECT_EQ(db.Select("SELECT b.id, a.x FROM b LEFT OUTER JOIN a ON a.id = b.ref "
                        "AND a.id < LASTAUTOINC('a') ORDER BY b.id"),
              Rows({{"1", std::nullopt}, {"2", std::nullopt}, {"3", "1"}}));
    EXPECT_EQ(db.Select("SELECT ref, COUNT(*) FROM b GROUP BY ref "
                        "HAVING ref = LASTAUTOINC('a') - 1"),
              Rows({{"1", "1"}}));
  }
  EXPECT_EQ(db.Change("UPDATE b SET ref = 50 WHERE ref = LASTAUTOINC('a')"), 1);
  EXPECT_EQ(db.Change("UPDATE b SET ref = ref WHERE id IN "
                      "(SELECT id FROM b WHERE ref = IDENT_CURRENT('a') - 1)"),
            1);
  EXPECT_EQ(db.Change("DELETE FROM b WHERE ref = IDENT_CURRENT('a') - 1"), 1);
  EXPECT_EQ(db.Select("SELECT id, ref FROM b"), Rows({{"1", "50"}, {"2", "0"}}));
  const auto code_of = [&db](const std::string& sql) {
    return CodeOf([&] { db.Select(sql); });
  };
  EXPECT_EQ(code_of("SELECT LASTAUTOINC('nosuch') FROM b"), LEDRA_OSENOENT);
  EXPECT_EQ(code_of("INSERT INTO b (id, ref) VALUES (3, LASTAUTOINC('nosuch'))"), LEDRA_OSENOENT);
  EXPECT_EQ(db.Select("SELECT COUNT(*) FROM b"), Rows({{"2"}}));
}

}  // namespace
}  // namespace dbe::testing
