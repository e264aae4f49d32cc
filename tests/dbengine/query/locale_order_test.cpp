// A table created under an operating-system locale keeps its texts in that locale's order, in
// its indexes and in ORDER BY; locale 0 stays byte order. Texts are Windows-1252 bytes.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/query/query_statement.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

constexpr std::uint32_t kGermanGermany = 0x0407;
constexpr std::uint32_t kSwedishSweden = 0x041D;

class LocaleOrderTest : public ::testing::Test {
 protected:
  // The engine's start-up fills the list that LOCALE names are looked up in.
  LocaleOrderTest() { db_.engine.Locales().LoadLocales(); }

  // The table's ids in the order of its index on name (index 1), read through a cursor.
  std::vector<std::string> NamesByIndex(const std::string& table) {
    TDataCursor cursor(db_.directory);
    cursor.Open(table, false);
    cursor.SetIndexNumber(1);
    std::vector<std::string> names;
    for (const auto& row : ReadRows(cursor)) names.push_back(row[1].value_or("NULL"));
    cursor.Close();
    return names;
  }
  std::vector<std::string> NamesBySelect(const std::string& sql) {
    std::vector<std::string> names;
    for (const auto& row : db_.Select(sql)) names.push_back(row[0].value_or("NULL"));
    return names;
  }
  void CreateNamed(const std::string& table, const std::string& locale_clause) {
    db_.Change("CREATE TABLE " + table + " (id INTEGER, name VARCHAR(10), PRIMARY KEY (id)" +
               locale_clause + ")");
    db_.Change("CREATE INDEX ByName ON " + table + " (name)");
    const char* const names[] = {"\xC4", "a", "B", "z"};  // Ä a B z
    for (int i = 0; i < 4; ++i) {
      db_.Change("INSERT INTO " + table + " (id, name) VALUES (" + std::to_string(i + 1) + ", '" +
                 names[i] + "')");
    }
  }

  QueryDatabase db_;
};

TEST_F(LocaleOrderTest, TablesSortByTheirLocale) {
  ASSERT_TRUE(IsInstalledLocale(kGermanGermany));
  ASSERT_TRUE(IsInstalledLocale(kSwedishSweden));
  struct Case {
    const char* name;
    std::string locale_clause;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"byte order", "", {"B", "a", "z", "\xC4"}},
      {"German by name", " LOCALE \"German (Germany)\"", {"a", "\xC4", "B", "z"}},
      {"German by code", " LOCALE CODE 1031", {"a", "\xC4", "B", "z"}},
      // Swedish puts its extra letters after z.
      {"Swedish", " LOCALE \"Swedish (Sweden)\"", {"a", "B", "z", "\xC4"}},
  };
  int number = 0;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string table = "t" + std::to_string(++number);
    CreateNamed(table, row.locale_clause);
    EXPECT_EQ(NamesByIndex(table), row.order);
    db_.request_live = false;
    EXPECT_EQ(NamesBySelect("SELECT name FROM " + table + " ORDER BY name"), row.order);
    db_.request_live = true;
    EXPECT_EQ(NamesBySelect("SELECT name FROM " + table + " ORDER BY name"), row.order);
    std::vector<std::string> reversed(row.order.rbegin(), row.order.rend());
    EXPECT_EQ(NamesBySelect("SELECT name FROM " + table + " ORDER BY name DESC"), reversed);
  }
}

TEST_F(LocaleOrderTest, ComparisonsAndRangesFollowTheLocale) {
  CreateNamed("g", " LOCALE \"German (Germany)\"");
  db_.Change("INSERT INTO g (id, name) VALUES (5, 'az')");
  db_.Change("INSERT INTO g (id, name) VALUES (6, 'b')");
  db_.Change("INSERT INTO g (id, name) VALUES (7, 'A')");
  using Names = std::vector<std::string>;
  // \xC4 (A umlaut) and A differ only in the accent: one text, its rows in the order written.
  struct Case {
    const char* where;
    Names names;
  } cases[] = {
      {"name < 'b'", {"a", "\xC4", "A", "az"}},
      {"name <= 'b'", {"a", "\xC4", "A", "az", "b"}},
      {"name > 'a'", {"\xC4", "A", "az", "b", "B", "z"}},
      {"name >= 'b'", {"b", "B", "z"}},
      {"name > 'b' AND name < 'z'", {"B"}},
      {"name BETWEEN 'a' AND 'az'", {"a", "\xC4", "A", "az"}},
      {"name NOT BETWEEN 'A' AND 'b'", {"a", "B", "z"}},
      {"name NOT BETWEEN '\xC4' AND 'b'", {"a", "B", "z"}},
      {"name <> 'az'", {"a", "\xC4", "A", "b", "B", "z"}},
      {"name = '\xC4'", {"\xC4", "A"}},
      {"name = 'A'", {"\xC4", "A"}},
      {"name > 'A'", {"az", "b", "B", "z"}},
      {"name < '\xC4'", {"a"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.where);
    EXPECT_EQ(NamesBySelect(std::string("SELECT name FROM g WHERE ") + row.where +
                            " ORDER BY name"),
              row.names);
  }
}

// Under a locale, texts that differ only in accents are the same text, as a unique index and a
// search see them; letter case still tells texts apart.
TEST_F(LocaleOrderTest, AccentsAreIgnoredUnderALocale) {
  db_.Change("CREATE TABLE t (id INTEGER, name VARCHAR(10), PRIMARY KEY (id) "
             "LOCALE \"German (Germany)\")");
  const char* const names[] = {"caf\xE9", "cafe", "Cafe", "Caf\xE9"};  // café cafe Cafe Café
  for (int i = 0; i < 4; ++i) {
    db_.Change("INSERT INTO t (id, name) VALUES (" + std::to_string(i + 1) + ", '" + names[i] +
               "')");
  }
  // The build meets the key violation at the second of the two; the callback refuses the loss.
  std::vector<std::pair<std::int32_t, std::string>> losses;
  db_.statement = std::make_unique<TQueryStatement>(db_.directory);
  db_.statement->DataLost = [&](std::int32_t cause, const std::string& context, bool& keep_going,
                                bool&) {
    losses.emplace_back(cause, context);
    keep_going = false;
  };
  db_.statement->Prepare("CREATE UNIQUE INDEX ByName ON t (name)");
  try {
    db_.statement->Execute(db_.result);
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), LEDRA_KEYVIOL);
  }
  using Losses = std::vector<std::pair<std::int32_t, std::string>>;
  EXPECT_EQ(losses, (Losses{{1, "ByName"}}));  // 1: a duplicate key
  {
    TDataCursor cursor(db_.directory);
    cursor.Open("t", false);
    EXPECT_EQ(cursor.GetIndexCount(), 0);
    EXPECT_EQ(cursor.GetRecordCount(), 4);
    cursor.Close();
  }
  const auto ids = [this](const std::string& where) {
    SCOPED_TRACE(where);
    return NamesBySelect("SELECT id FROM t WHERE " + where + " ORDER BY id");
  };
  using Ids = std::vector<std::string>;
  for (const bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "through an index" : "by scanning");
    if (indexed) db_.Change("CREATE INDEX ByName ON t (name)");
    EXPECT_EQ(ids("name = 'cafe'"), (Ids{"1", "2"}));
    EXPECT_EQ(ids("name = 'caf\xE9'"), (Ids{"1", "2"}));
    EXPECT_EQ(ids("name = 'CAF\xC9'"), Ids{});
    EXPECT_EQ(ids("name = 'Cafe'"), (Ids{"3", "4"}));
    EXPECT_EQ(ids("name > 'cafe'"), (Ids{"3", "4"}));
    EXPECT_EQ(ids("name <= 'caf\xE9'"), (Ids{"1", "2"}));
  }
}

TEST_F(LocaleOrderTest, AUniqueIndexRefusesATextThatDiffersOnlyInAnAccent) {
  db_.Change("CREATE TABLE t (id INTEGER, name VARCHAR(10), PRIMARY KEY (id) "
             "LOCALE \"German (Germany)\")");
  db_.Change("CREATE UNIQUE INDEX ByName ON t (name)");
  db_.Change("INSERT INTO t (id, name) VALUES (1, 'cafe')");
  db_.Change("INSERT INTO t (id, name) VALUES (2, 'Cafe')");
  try {
    db_.Change("INSERT INTO t (id, name) VALUES (3, 'caf\xE9')");
    ADD_FAILURE() << "caf\xE9 beside cafe";
  } catch (const ELEDRAEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), LEDRA_KEYVIOL);
    EXPECT_EQ(error.ErrorIndexName(), "ByName");
  }
  EXPECT_EQ(NamesBySelect("SELECT name FROM t ORDER BY name"),
            (std::vector<std::string>{"cafe", "Cafe"}));
}

TEST_F(LocaleOrderTest, TheTableStaysReadableAfterReopening) {
  CreateNamed("g", " LOCALE \"German (Germany)\"");
  db_.Change("INSERT INTO g (id, name) VALUES (5, 'Zebra')");
  const std::vector<std::string> expected = {"a", "\xC4", "B", "z", "Zebra"};
  EXPECT_EQ(NamesByIndex("g"), expected);
  TDataCursor cursor(db_.directory);
  cursor.Open("g", false);
  EXPECT_EQ(cursor.GetLocaleID(), kGermanGermany);
  // The cursor takes the engine's sort table of its table's locale.
  EXPECT_EQ(cursor.SortTable(), db_.engine.Locales().GetLocaleSortTable(kGermanGermany));
  EXPECT_NE(cursor.SortTable(), db_.engine.Locales().GetLocaleSortTable(0));
  cursor.Close();
  ExpectIndexesHold(db_.directory, "g", 2, 5, [&](std::int32_t index) {
    return index == 0 ? std::vector<std::string>{"1", "2", "3", "4", "5"}
                      : std::vector<std::string>{"2", "1", "3", "4", "5"};
  });
}

}  // namespace
}  // namespace dbe::testing
