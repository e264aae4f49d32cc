// A table created under an operating-system locale keeps its texts in that locale's order, in
// its indexes and in ORDER BY; locale 0 stays byte order. Texts are Windows-1252 bytes.
#include <string>
#include <vector>

#include "dbengine/core/base/locale_text.h"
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
  struct Case {
    const char* where;
    Names names;
  } cases[] = {
      {"name < 'b'", {"a", "A", "\xC4", "az"}},
      {"name <= 'b'", {"a", "A", "\xC4", "az", "b"}},
      {"name > 'a'", {"A", "\xC4", "az", "b", "B", "z"}},
      {"name >= 'b'", {"b", "B", "z"}},
      {"name > 'b' AND name < 'z'", {"B"}},
      {"name BETWEEN 'a' AND 'az'", {"a", "A", "\xC4", "az"}},
      {"name NOT BETWEEN 'A' AND 'b'", {"a", "B", "z"}},
      {"name <> 'az'", {"a", "A", "\xC4", "b", "B", "z"}},
      {"name = '\xC4'", {"\xC4"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.where);
    EXPECT_EQ(NamesBySelect(std::string("SELECT name FROM g WHERE ") + row.where +
                            " ORDER BY name"),
              row.names);
  }
}

TEST_F(LocaleOrderTest, TheTableStaysReadableAfterReopening) {
  CreateNamed("g", " LOCALE \"German (Germany)\"");
  db_.Change("INSERT INTO g (id, name) VALUES (5, 'Zebra')");
  const std::vector<std::string> expected = {"a", "\xC4", "B", "z", "Zebra"};
  EXPECT_EQ(NamesByIndex("g"), expected);
  TDataCursor cursor(db_.directory);
  cursor.Open("g", false);
  EXPECT_EQ(cursor.GetLocaleID(), kGermanGermany);
  cursor.Close();
  ExpectIndexesHold(db_.directory, "g", 2, 5, [&](std::int32_t index) {
    return index == 0 ? std::vector<std::string>{"1", "2", "3", "4", "5"}
                      : std::vector<std::string>{"2", "1", "3", "4", "5"};
  });
}

}  // namespace
}  // namespace dbe::testing
