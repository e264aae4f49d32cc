// Saving a SELECT's result writes the select list, live or canned: the columns under their
// result names, computed ones with their values, and only the rows the WHERE passes.
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

class SavedResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.CreateTable("g",
                    {{"grp", classlib::ftInteger}, {"x", classlib::ftInteger},
                     {"y", classlib::ftString, 10}},
                    {{"", {2}, true}}, {{"1", "5", "a"}, {"1", "7", "b"}, {"2", "9", "c"}});
  }
  QueryDatabase db_;
};

TEST_F(SavedResultTest, TheSavedTableHoldsTheSelectList) {
  struct Case {
    const char* sql;
    std::vector<std::string> columns;
    Rows rows;
  };
  const Case cases[] = {
      {"SELECT grp, x + 0 AS xx FROM g WHERE x > 6", {"grp", "xx"}, {{"1", "7"}, {"2", "9"}}},
      {"SELECT y AS renamed FROM g", {"renamed"}, {{"a"}, {"b"}, {"c"}}},
      {"SELECT y, x FROM g WHERE y <> 'b'", {"y", "x"}, {{"a", "5"}, {"c", "9"}}},
      {"SELECT RecordID, y FROM g WHERE x = 9", {"RecordID_1", "y"}, {{"3", "c"}}},
  };
  for (const bool live : {true, false}) {
    for (const Case& row : cases) {
      SCOPED_TRACE(std::string(live ? "live: " : "canned: ") + row.sql);
      db_.request_live = live;
      db_.Select(row.sql);
      ASSERT_EQ(db_.statement->LiveResult, live);
      db_.statement->SaveResult("", "sv1", false);
      db_.statement.reset();
      EXPECT_EQ(db_.Select("SELECT * FROM sv1"), row.rows);
      EXPECT_EQ(db_.ColumnNames(), row.columns);
      db_.statement.reset();
    }
  }
}

// The statement's flag for copying indexes is a server's to use: saved locally, the table has
// only the RecordID index. The query hands its caller's flag to the table copy.
TEST_F(SavedResultTest, OnlyTheQueryCopiesIndexesWhenAsked) {
  struct Case {
    const char* name;
    bool through_query;
    bool primary_index_copied;
  };
  const Case cases[] = {
      {"statement", false, false},
      {"query", true, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    db_.request_live = true;
    db_.Select("SELECT * FROM g");
    ASSERT_TRUE(db_.statement->LiveResult);
    if (row.through_query) {
      db_.statement->Query().SaveResultToTable("", "sv2", true);
    } else {
      db_.statement->SaveResult("", "sv2", true);
    }
    db_.statement.reset();
    TDataCursor saved(db_.directory);
    saved.Open("sv2", false);
    EXPECT_EQ(!saved.HasDefaultPrimaryIndex(), row.primary_index_copied);
    saved.Close();
    EXPECT_EQ(db_.Select("SELECT x FROM sv2 ORDER BY x"), (Rows{{"5"}, {"7"}, {"9"}}));
    db_.statement.reset();
  }
}

}  // namespace
}  // namespace dbe::testing
