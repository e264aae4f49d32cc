// Joins the query refuses while preparing: a JOIN clause without an earlier partner table, a
// RIGHT OUTER JOIN onto the table an UPDATE or DELETE changes, and a WHERE comparison that
// would join a second condition onto an outer join's table. Each is a positioned error (11949)
// and changes nothing.
#include <string>

#include "query_fixture.h"

namespace dbe::testing {
namespace {

class JoinRefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "c"}) {
      db_.CreateTable(name, {{"id", classlib::ftInteger}, {"x", classlib::ftInteger}},
                      {{"", {1}, true}}, {{"1", "1"}, {"2", "2"}, {"3", "7"}});
    }
  }

  // The message and code of the statement's refusal; the table a keeps its rows.
  void ExpectRefused(const std::string& sql, const std::string& message) {
    SCOPED_TRACE(sql);
    try {
      db_.Change(sql);
      ADD_FAILURE() << "no error";
    } catch (const ELEDRAEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), 11949);
      EXPECT_EQ(error.ErrorMessage().substr(0, message.size()), message);
    }
    EXPECT_EQ(db_.Select("SELECT COUNT(*) FROM a"), Rows({{"3"}}));
  }

  QueryDatabase db_;
};

TEST_F(JoinRefusalTest, ChangedTableCannotBeTheOptionalSideOfARightJoin) {
  ExpectRefused("DELETE FROM a RIGHT OUTER JOIN b ON a.x = b.x",
                "a table cannot be the target of a RIGHT OUTER JOIN");
  ExpectRefused("UPDATE a SET x = x + 10 FROM a RIGHT OUTER JOIN b ON a.x = b.x",
                "a table cannot be the target of a RIGHT OUTER JOIN");
  // A SELECT turns the join round instead.
  EXPECT_EQ(db_.Select("SELECT b.id, a.id FROM a RIGHT OUTER JOIN b ON a.x = b.id + 5"),
            Rows({{"1", std::nullopt}, {"2", "3"}, {"3", std::nullopt}}));
}

TEST_F(JoinRefusalTest, JoinClauseMustJoinItsTableToAnEarlierOne) {
  struct Case {
    const char* sql;
    const char* message;
  } const cases[] = {
      {"SELECT * FROM a INNER JOIN b ON b.x = 1", "JOIN clause expression for table b is invalid"},
      {"SELECT * FROM a, c LEFT OUTER JOIN b ON a.x = c.x",
       "JOIN clause expression for table b is invalid"},
      {"SELECT * FROM a LEFT OUTER JOIN b ON b.x = a.x AND c.x = b.x, c",
       "Table correlation name c in JOIN clause expression is invalid"},
      {"SELECT * FROM a INNER JOIN b ON b.x = c.x INNER JOIN c ON c.id = a.id",
       "Table correlation name c in JOIN clause expression is invalid"},
  };
  for (const Case& row : cases) ExpectRefused(row.sql, row.message);
  EXPECT_EQ(db_.Select("SELECT a.id, b.id FROM a INNER JOIN b ON b.x = a.x AND b.id < 3"),
            Rows({{"1", "1"}, {"2", "2"}}));
}

TEST_F(JoinRefusalTest, OuterJoinTargetTakesNoSecondJoinCondition) {
  ExpectRefused("SELECT * FROM a, b LEFT OUTER JOIN c ON b.x = c.x WHERE a.x = c.x",
                "Table correlation name c is the target of multiple join conditions in the "
                "WHERE or JOIN clause");
  // The outer join's own partner, or a side computed with a constant, is tested per row.
  EXPECT_EQ(db_.Select("SELECT a.id, b.id FROM a LEFT OUTER JOIN b ON a.x = b.id "
                       "WHERE a.id = b.x"),
            Rows({{"1", "1"}, {"2", "2"}}));
  EXPECT_EQ(db_.Select("SELECT a.id, c.id FROM a, b LEFT OUTER JOIN c ON b.x = c.x "
                       "WHERE a.x = c.x + 0 AND a.id = b.id"),
            Rows({{"1", "1"}, {"2", "2"}, {"3", "3"}}));
}

}  // namespace
}  // namespace dbe::testing
