// A prepared INSERT run again with new values stores, byte for byte, what an INSERT written out
// with those values stores: values of the column's own type, of another type, NULLs, texts cut
// to their column, and numbers past the column's range, which both take (or refuse) alike.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/sql/node_values.h"
#include "query_fixture.h"

namespace dbe::testing::prepared_insert {
namespace {

using Value = std::unique_ptr<TExpToken>;

Value Typed(TFieldDataType type, std::int32_t size) {
  auto node = std::make_unique<TExpToken>();
  node->DataType = type;
  node->SetDataSize(size);
  return node;
}
Value Integer(std::int32_t value) {
  Value node = Typed(kDataTypeInteger, 4);
  WriteInteger(*node, value);
  return node;
}
Value SmallInt(std::int16_t value) {
  Value node = Typed(kDataTypeSmallInt, 2);
  WriteSmallInt(*node, value);
  return node;
}
Value Word(std::uint16_t value) {
  Value node = Typed(kDataTypeWord, 2);
  WriteWord(*node, value);
  return node;
}
Value LargeInt(std::int64_t value) {
  Value node = Typed(kDataTypeLargeInt, 8);
  WriteLargeInt(*node, value);
  return node;
}
Value Float(double value) {
  Value node = Typed(kDataTypeFloat, 8);
  WriteFloat(*node, value);
  return node;
}
Value Boolean(bool value) {
  Value node = Typed(kDataTypeBoolean, 2);
  WriteBoolean(*node, value);
  return node;
}
Value Text(const std::string& value) {
  auto node = std::make_unique<TExpToken>();
  node->DataType = kDataTypeString;
  SetNodeText(*node, value);
  return node;
}
Value Null(TFieldDataType type) {
  auto node = std::make_unique<TExpToken>();
  node->DataType = type;
  SetNull(*node);
  return node;
}

const std::vector<ColumnSpec> kColumns = {
    {"n", classlib::ftInteger},  {"i", classlib::ftInteger},   {"s", classlib::ftSmallint},
    {"w", classlib::ftWord},     {"l", classlib::ftLargeint},  {"f", classlib::ftFloat},
    {"b", classlib::ftBoolean},  {"t", classlib::ftString, 8}, {"c", classlib::ftFixedChar, 6},
    {"d", classlib::ftDate},
};
constexpr TFieldDataType kTypes[] = {
    kDataTypeInteger, kDataTypeInteger, kDataTypeSmallInt, kDataTypeWord,
    kDataTypeLargeInt, kDataTypeFloat, kDataTypeBoolean, kDataTypeString,
    kDataTypeString, kDataTypeDate,
};

// One row: the column it sets (the others NULL), its value written out, and the value bound.
struct InsertCase {
  const char* name;
  std::size_t column;
  const char* literal;
  std::function<Value()> bound;
};

const std::vector<InsertCase>& Cases() {
  static const std::vector<InsertCase> cases = {
      {"integer", 1, "123456", [] { return Integer(123456); }},
      {"integer's lowest", 1, "-2147483648", [] { return Integer(-2147483647 - 1); }},
      {"integer's highest", 1, "2147483647", [] { return Integer(2147483647); }},
      {"large integer into an integer", 1, "77", [] { return LargeInt(77); }},
      {"large integer past an integer", 1, "5000000000", [] { return LargeInt(5000000000); }},
      {"smallint", 2, "-32768", [] { return SmallInt(-32768); }},
      {"integer into a smallint", 2, "32767", [] { return Integer(32767); }},
      {"integer past a smallint", 2, "32768", [] { return Integer(32768); }},
      {"word", 3, "65535", [] { return Word(65535); }},
      {"negative into a word", 3, "-1", [] { return Integer(-1); }},
      {"large integer", 4, "-9000000000000", [] { return LargeInt(-9000000000000); }},
      {"integer into a large integer", 4, "-5", [] { return Integer(-5); }},
      {"float", 5, "2.5", [] { return Float(2.5); }},
      {"integer into a float", 5, "7", [] { return Integer(7); }},
      {"true", 6, "TRUE", [] { return Boolean(true); }},
      {"false", 6, "FALSE", [] { return Boolean(false); }},
      {"short text", 7, "'ab'", [] { return Text("ab"); }},
      {"text of the column's room", 7, "'abcdefg'", [] { return Text("abcdefg"); }},
      {"text past the column", 7, "'abcdefghijkl'", [] { return Text("abcdefghijkl"); }},
      {"text with trailing blanks", 7, "'ab   '", [] { return Text("ab   "); }},
      {"blank text", 7, "'   '", [] { return Text("   "); }},
      {"fixed text with blanks", 8, "'a  '", [] { return Text("a  "); }},
      {"fixed text past the column", 8, "'abcdefghi'", [] { return Text("abcdefghi"); }},
      {"date as text", 9, "'2024-05-01'", [] { return Text("2024-05-01"); }},
      {"another date", 9, "'1999-12-31'", [] { return Text("1999-12-31"); }},
  };
  return cases;
}

std::string ColumnList() {
  std::string list;
  for (const ColumnSpec& column : kColumns) list += (list.empty() ? "" : ", ") + column.name;
  return list;
}

// Whether running throws an engine error.
bool Refused(const std::function<void()>& run) {
  try {
    run();
    return false;
  } catch (const ELEDRAEngineError&) {
    return true;
  }
}

TEST(PreparedInsertTest, RunAgainStoresWhatAWrittenOutInsertStores) {
  QueryDatabase db;
  db.CreateTable("once", kColumns, {{"", {1}, true}}, {});
  db.CreateTable("again", kColumns, {{"", {1}, true}}, {});
  std::string markers;
  for (std::size_t i = 0; i < kColumns.size(); ++i) markers += i == 0 ? "?" : ", ?";
  TQueryStatement statement(db.directory);
  statement.Prepare("INSERT INTO again (" + ColumnList() + ") VALUES (" + markers + ")");
  std::int32_t n = 0;
  std::size_t stored = 0;
  // Twice over: each value is bound again after values of other types in the same marker.
  for (int pass = 0; pass < 2; ++pass) {
    for (const InsertCase& row : Cases()) {
      SCOPED_TRACE(row.name);
      ++n;
      std::string literals = std::to_string(n);
      std::vector<Value> values;
      values.push_back(Integer(n));
      for (std::size_t i = 1; i < kColumns.size(); ++i) {
        literals += ", ";
        literals += i == row.column ? row.literal : "NULL";
        values.push_back(i == row.column ? row.bound() : Null(kTypes[i]));
      }
      const bool once_refused = Refused([&] {
        db.Change("INSERT INTO once (" + ColumnList() + ") VALUES (" + literals + ")");
      });
      TDataCursor* none = nullptr;
      const bool again_refused = Refused([&] { statement.Execute(none, values); });
      EXPECT_EQ(again_refused, once_refused);
      if (!once_refused) ++stored;
      ASSERT_EQ(StoredRecords(db.directory, "again"), StoredRecords(db.directory, "once"));
    }
  }
  // A refused row stores nothing; every other row is there.
  EXPECT_EQ(StoredRecords(db.directory, "again").size(), stored);
  EXPECT_GT(stored, Cases().size());
}

// A prepared INSERT holds its table: the columns cannot move under it between runs. Prepared
// again after they moved, the same statement stores its values where they lie now.
TEST(PreparedInsertTest, DefinitionsChangeOnlyBetweenPreparations) {
  QueryDatabase db;
  const std::vector<ColumnSpec> columns = {
      {"id", classlib::ftInteger}, {"name", classlib::ftString, 6}, {"grp", classlib::ftInteger}};
  db.CreateTable("t", columns, {{"", {1}, true}}, {});
  db.CreateTable("u", columns, {{"", {1}, true}}, {});
  db.CreateTable("other", columns, {}, {});
  const std::string insert_text = "INSERT INTO t (id, name, grp) VALUES (?, ?, ?)";
  TQueryStatement statement(db.directory);
  statement.Prepare(insert_text);
  TDataCursor* none = nullptr;
  const auto insert = [&](std::int32_t id, const std::string& name, std::int32_t grp) {
    std::vector<Value> values;
    values.push_back(Integer(id));
    values.push_back(Text(name));
    values.push_back(Integer(grp));
    ASSERT_TRUE(statement.Execute(none, values));
    db.Change("INSERT INTO u (id, name, grp) VALUES (" + std::to_string(id) + ", '" + name +
              "', " + std::to_string(grp) + ")");
  };
  insert(1, "first", 10);
  EXPECT_THROW(db.Change("ALTER TABLE t REDEFINE name VARCHAR(30)"), ELEDRAEngineError);
  insert(2, "second", 20);
  ASSERT_EQ(StoredRecords(db.directory, "t"), StoredRecords(db.directory, "u"));
  // The name widens: grp moves further into the record.
  statement.Prepare("SELECT id FROM other");
  for (const char* table : {"t", "u"}) {
    db.Change(std::string("ALTER TABLE ") + table + " REDEFINE name VARCHAR(30)");
  }
  statement.Prepare(insert_text);
  insert(3, "a name longer than six", 30);
  insert(4, "fourth", -40);
  EXPECT_EQ(StoredRecords(db.directory, "t"), StoredRecords(db.directory, "u"));
  EXPECT_EQ(db.Select("SELECT id, name, grp FROM t ORDER BY id"),
            (Rows{{"1", "first", "10"},
                  {"2", "second", "20"},
                  {"3", "a name longer than six", "30"},
                  {"4", "fourth", "-40"}}));
}

// Values worked out from the markers are worked out again at each run, beside values that are
// markers or constants themselves: a constant of another type than its column (a date given as
// text) is converted at each run alike.
TEST(PreparedInsertTest, ComputedValuesFollowTheirMarkersFromRunToRun) {
  QueryDatabase db;
  const std::vector<ColumnSpec> columns = {{"id", classlib::ftInteger},
                                           {"n", classlib::ftInteger},
                                           {"t", classlib::ftString, 8},
                                           {"d", classlib::ftDate}};
  const struct {
    const char* name;  // also the tables' suffix
    const char* values;  // with markers for id, the number and the text
    std::function<std::string(std::int32_t, const std::string&)> written_out;
  } statements[] = {
      {"computed", "?, ? * 2 + 1, UPPER(?), '2024-05-01'",
       [](std::int32_t n, const std::string& text) {
         return std::to_string(n) + " * 2 + 1, UPPER('" + text + "'), '2024-05-01'";
       }},
      {"plain", "?, ?, ?, '2024-05-01'",
       [](std::int32_t n, const std::string& text) {
         return std::to_string(n) + ", '" + text + "', '2024-05-01'";
       }},
  };
  for (const auto& row : statements) {
    SCOPED_TRACE(row.name);
    const std::string once = std::string("once_") + row.name;
    const std::string again = std::string("again_") + row.name;
    db.CreateTable(once, columns, {{"", {1}, true}}, {});
    db.CreateTable(again, columns, {{"", {1}, true}}, {});
    TQueryStatement statement(db.directory);
    statement.Prepare("INSERT INTO " + again + " (id, n, t, d) VALUES (" + row.values + ")");
    for (std::int32_t id = 1; id <= 4; ++id) {
      const std::string text = "ab" + std::to_string(id * 7);
      std::vector<Value> values;
      values.push_back(Integer(id));
      values.push_back(Integer(id * 10));
      values.push_back(Text(text));
      TDataCursor* none = nullptr;
      ASSERT_TRUE(statement.Execute(none, values));
      db.Change("INSERT INTO " + once + " (id, n, t, d) VALUES (" + std::to_string(id) + ", " +
                row.written_out(id * 10, text) + ")");
      ASSERT_EQ(StoredRecords(db.directory, again), StoredRecords(db.directory, once));
    }
  }
  EXPECT_EQ(db.Select("SELECT id, n, t FROM again_computed ORDER BY id"),
            (Rows{{"1", "21", "AB7"}, {"2", "41", "AB14"}, {"3", "61", "AB21"}, {"4", "81", "AB28"}}));
}

}  // namespace
}  // namespace dbe::testing::prepared_insert

namespace dbe::testing::prepared_insert {
namespace {

// The same on tables that hold rows already (the statement's target then opens on a record),
// inside a transaction and outside: with an auto-increment key, a column left to its default,
// NULLs, a value its column's bounds refuse part-way and a key a unique index refuses, on a
// plain table, one with a text index and one with a BLOB column. Row by row both tables store
// the same, with the same rows affected, and another statement's cursor reads the same rows;
// in the end their indexes hold the same rows in the same order.
TEST(PreparedInsertTest, RerunOnTablesWithRowsStoresWhatWrittenOutInsertsStore) {
  struct Variant {
    const char* name;
    const char* extra_column;  // after the others, bound too ("" for none)
    const char* extra_index;
    bool in_transaction;
  };
  const Variant variants[] = {
      {"plain", "", "", false},
      {"plain, in a transaction", "", "", true},
      {"text index", "", " TEXT INDEX (t)", true},
      {"BLOB column", ", b MEMO", "", false},
      {"BLOB column, in a transaction", ", b MEMO", "", true},
  };
  std::int32_t table = 0;
  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.name);
    QueryDatabase db;
    const std::string suffix = std::to_string(++table);
    const std::string once = "once" + suffix;
    const std::string again = "again" + suffix;
    const bool blob = std::string(variant.extra_column).size() > 0;
    for (const std::string& name : {once, again}) {
      db.Change("CREATE TABLE " + name +
                " (id AUTOINC, k INTEGER, m INTEGER MIN 0 MAX 100, t VARCHAR(12) DEFAULT "
                "'dflt'" + variant.extra_column + ", PRIMARY KEY (id)" + variant.extra_index +
                ")");
      db.Change("CREATE UNIQUE INDEX ByK ON " + name + " (k)");
      for (std::int32_t k = 1; k <= 3; ++k) {
        db.Change("INSERT INTO " + name + " (k, m, t) VALUES (" + std::to_string(k) +
                  ", 1, 'first rows')");
      }
    }
    const std::string columns = std::string("k, m, t") + (blob ? ", b" : "");
    const std::string markers = blob ? "?, ?, ?, ?" : "?, ?, ?";
    TQueryStatement with_text(db.directory);
    with_text.Prepare("INSERT INTO " + again + " (" + columns + ") VALUES (" + markers + ")");
    // The text left to its default.
    TQueryStatement without_text(db.directory);
    without_text.Prepare("INSERT INTO " + again + " (k, m) VALUES (?, ?)");
    if (variant.in_transaction) db.directory.StartTransaction(false);
    std::int32_t stored = 0;
    for (std::int32_t n = 0; n < 60; ++n) {
      SCOPED_TRACE("row " + std::to_string(n));
      // Now and then a key already taken, a value past the bounds, a NULL or the default.
      const std::int32_t k = n % 11 == 5 ? 2 : 100 + n;
      const bool m_null = n % 7 == 3;
      const std::int32_t m = n % 13 == 8 ? 500 : n;
      const bool text_default = n % 5 == 4;
      const bool text_null = n % 9 == 2;
      const std::string text = "word" + std::to_string(n % 4) + " row" + std::to_string(n);
      std::string literals = std::to_string(k) + ", " + (m_null ? "NULL" : std::to_string(m));
      std::vector<Value> values;
      values.push_back(Integer(k));
      values.push_back(m_null ? Null(kDataTypeInteger) : Integer(m));
      if (!text_default) {
        literals += text_null ? ", NULL" : ", '" + text + "'";
        values.push_back(text_null ? Null(kDataTypeString) : Text(text));
        if (blob) {
          const std::string memo(static_cast<std::size_t>(200 + 37 * n), 'a' + n % 26);
          literals += ", '" + memo + "'";
          values.push_back(Text(memo));
        }
      }
      std::int32_t once_rows = -1;
      const bool once_refused = Refused([&] {
        once_rows = db.Change("INSERT INTO " + once + " (" +
                              (text_default ? std::string("k, m") : columns) + ") VALUES (" +
                              literals + ")");
      });
      TQueryStatement& statement = text_default ? without_text : with_text;
      TDataCursor* none = nullptr;
      const bool again_refused = Refused([&] { statement.Execute(none, values); });
      ASSERT_EQ(again_refused, once_refused);
      if (!once_refused) {
        ++stored;
        ASSERT_EQ(statement.RowsAffected, once_rows);
      }
      ASSERT_EQ(StoredRecords(db.directory, again), StoredRecords(db.directory, once));
      const std::string read = "SELECT id, k, m, t FROM ";
      ASSERT_EQ(db.Select(read + again + " ORDER BY k"), db.Select(read + once + " ORDER BY k"));
    }
    EXPECT_GE(stored, 40);
    EXPECT_LE(stored, 55);
    if (variant.in_transaction) db.directory.CommitTransaction(false, true, false);
    EXPECT_EQ(db.Select("SELECT COUNT(*) FROM " + again),
              (Rows{{std::to_string(stored + 3)}}));
    // Both indexes of the target hold its rows in the order the written-out table gives, and
    // a text search (through the text index where there is one) finds the same rows.
    const auto column = [](const Rows& rows) {
      std::vector<std::string> ids;
      for (const auto& row : rows) ids.push_back(row[0].value_or(""));
      return ids;
    };
    const std::vector<std::string> by_id =
        column(db.Select("SELECT id FROM " + once + " ORDER BY id"));
    const std::vector<std::string> by_k =
        column(db.Select("SELECT id, k FROM " + once + " ORDER BY k"));
    ExpectIndexesHold(db.directory, again, 2, stored + 3,
                      [&](std::int32_t index) { return index == 0 ? by_id : by_k; });
    for (const char* word : {"word0", "word3", "dflt", "first"}) {
      const std::string search = std::string(" WHERE TEXTSEARCH('") + word + "' IN t) ORDER BY id";
      EXPECT_EQ(db.Select("SELECT id FROM " + again + search),
                db.Select("SELECT id FROM " + once + search))
          << word;
    }
  }
}

// The calls a trigger hook takes for the rows an INSERT adds.
struct TInsertTriggers {
  std::vector<std::int32_t> kinds;
  std::vector<std::int32_t> after_insert_records;  // the record number each after-insert call gets
};

void NoteInsertTriggers(void* user_data, std::int32_t kind, TDataSession&, std::uint8_t*,
                        const std::uint8_t*, std::int32_t record_number, TDataCursor*,
                        TDataDirectory*) {
  auto& log = *static_cast<TInsertTriggers*>(user_data);
  log.kinds.push_back(kind);
  if (kind == 1) log.after_insert_records.push_back(record_number);
}

// With a trigger hook installed, a prepared INSERT into a table that holds rows still stores
// what written-out INSERTs store, and the hook is called before and after each row, the after
// call with the record the row took.
TEST(PreparedInsertTest, RerunWithATriggerHookCallsItForEachRow) {
  QueryDatabase db;
  for (const char* name : {"once", "again"}) {
    db.Change(std::string("CREATE TABLE ") + name +
              " (id INTEGER, t VARCHAR(10), PRIMARY KEY (id))");
    db.Change(std::string("INSERT INTO ") + name + " (id, t) VALUES (1000, 'first')");
  }
  TQueryStatement statement(db.directory);
  statement.Prepare("INSERT INTO again (id, t) VALUES (?, ?)");
  TInsertTriggers log;
  db.engine.SetTriggerHook(&log, &NoteInsertTriggers);
  for (std::int32_t id = 1; id <= 8; ++id) {
    std::vector<Value> values;
    values.push_back(Integer(id));
    values.push_back(Text("row " + std::to_string(id)));
    TDataCursor* none = nullptr;
    ASSERT_TRUE(statement.Execute(none, values));
    EXPECT_EQ(statement.RowsAffected, 1);
  }
  db.engine.SetTriggerHook(nullptr, nullptr);
  for (std::int32_t id = 1; id <= 8; ++id) {
    db.Change("INSERT INTO once (id, t) VALUES (" + std::to_string(id) + ", 'row " +
              std::to_string(id) + "')");
  }
  EXPECT_EQ(StoredRecords(db.directory, "again"), StoredRecords(db.directory, "once"));
  std::vector<std::int32_t> kinds;
  for (int row = 0; row < 8; ++row) kinds.insert(kinds.end(), {0, 1});
  EXPECT_EQ(log.kinds, kinds);
  // The first row took record 1; these took the records after it.
  EXPECT_EQ(log.after_insert_records, (std::vector<std::int32_t>{2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
}  // namespace dbe::testing::prepared_insert
