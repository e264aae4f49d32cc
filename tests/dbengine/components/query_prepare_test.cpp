// A query prepared by its user keeps its database until it disconnects, refuses to prepare while
// open or without a statement; assigning parameters copies values by name; the designer makes
// parameters from the text even without ParamCheck.
#include <functional>
#include <string>

#include "component_fixture.h"
#include "dbengine/components/query_component.h"
#include "dbengine/components/table_component.h"

namespace dbc {
namespace {

// Each test starts from a constructor that opens the Clips database, makes ClipTable in it and
// ties query_ to the database by name rather than by pointer. What a preparation holds is then
// read from two places: the query's Database(), which is null when nothing is held, and the
// database's own UseCount(). Tests that need other settings or a shorter lifetime build a local
// query beside query_.
class QueryPrepareTest : public ComponentTest {
 protected:
  QueryPrepareTest() {
    OpenClipsDatabase(database_);
    CreateTitleTable(database_, "ClipTable", "clip", 3);
    query_.SetDatabaseName("Clips");
  }

  TLEDRADatabase database_;
  TLEDRAQuery query_;
};

TEST_F(QueryPrepareTest, APreparedQueryHoldsItsDatabaseUntilItDisconnects) {
  query_.SQL().Add("UPDATE ClipTable SET Title = 'x' WHERE Index = 2");
  query_.SetPrepared(true);
  EXPECT_TRUE(query_.Prepared());
  EXPECT_NE(query_.Database(), nullptr);
  query_.ExecSQL();
  EXPECT_EQ(query_.RowsAffected(), 1);
  EXPECT_NE(query_.Database(), nullptr);  // still held for the user's preparation
  // Dropping the preparation and letting the database go are separate steps: the pointer stays set
  // here and becomes null after Disconnect().
  query_.SetPrepared(false);
  EXPECT_FALSE(query_.Prepared());
  EXPECT_NE(query_.Database(), nullptr);
  query_.Disconnect();
  EXPECT_EQ(query_.Database(), nullptr);
}

TEST_F(QueryPrepareTest, ADestroyedPreparedQueryHandsItsDatabaseBack) {
  // The baseline is taken before the inner query exists, so the test does not depend on how many
  // uses the fixture itself accounts for.
  const std::int32_t uses = database_.UseCount();
  {
    // Nothing in this scope unprepares or disconnects the query, so the count can fall back only
    // through its destructor.
    TLEDRAQuery query;
    query.SetDatabaseName("Clips");
    query.SQL().Add("SELECT * FROM ClipTable");
    query.SetPrepared(true);
    EXPECT_EQ(database_.UseCount(), uses + 1);
  }
  EXPECT_EQ(database_.UseCount(), uses);
}

TEST_F(QueryPrepareTest, PreparingIsRefusedWhileOpenOrWithoutAStatement) {
  struct Case {
    const char* name;
    std::string sql;
    bool open;
    std::string error;
  } cases[] = {
      {"no statement", "  ", false, "No SQL statement available"},
      {"open", "SELECT * FROM ClipTable", true,
       "Cannot perform this operation on an open dataset"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TLEDRAQuery query;
    query.SetDatabaseName("Clips");
    // The "no statement" row adds a line of two spaces, so text that is blank but not empty must
    // also be refused.
    query.SQL().Add(row.sql);
    if (row.open) query.Open();
    EXPECT_EQ(ErrorOf([&] { query.SetPrepared(true); }), row.error);
    if (!row.open) {
      EXPECT_EQ(query.Database(), nullptr);  // the failed preparation let it go
    }
  }
}

TEST_F(QueryPrepareTest, AssignedParametersCopyValuesByName) {
  query_.SQL().Add("SELECT * FROM ClipTable WHERE Index = :Index AND Title = :Title");
  TLEDRAParams other;
  // The lower-case name still reaches :Title, while Unknown has no counterpart in the statement
  // and is dropped, which keeps the count at 2.
  other.Add("title").SetAsString("clip 2");
  other.Add("Unknown").SetAsInteger(9);
  query_.SetParams(other);
  ASSERT_EQ(query_.Params().Count(), 2u);
  EXPECT_EQ(query_.Params().ParamByName("Title").AsString(), "clip 2");
  EXPECT_FALSE(query_.Params().ParamByName("Index").Bound());
}

TEST_F(QueryPrepareTest, TheDesignerMakesParametersEvenWithoutParamCheck) {
  struct Case {
    const char* name;
    bool designing;
    std::size_t params;
  } cases[] = {{"run time", false, 0}, {"designer", true, 1}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TLEDRAQuery query;
    // Both switches are set before the text arrives, so they are in force when the statement is
    // looked through for parameters.
    query.ParamCheck = false;
    query.SetDesigning(row.designing);
    query.SQL().Add("SELECT * FROM ClipTable WHERE Index = :Index");
    EXPECT_EQ(query.Params().Count(), row.params);
  }
}

TEST_F(QueryPrepareTest, TheTableNamesTheEngineVersion) {
  TLEDRATable table;
  // Writing the version raises no error and has no effect on what is read back.
  table.SetEngineVersion("9.99");
  EXPECT_EQ(table.EngineVersion(), "4.30 Build 7");
}

}  // namespace
}  // namespace dbc
