// A prepared SELECT run again: its filters may stay from the run before while the table is
// unchanged, so each run must still give what a freshly prepared statement gives, whatever
// another statement changed in between, and the plan of a run again is the first run's.
#include <memory>
#include <string>
#include <vector>

#include "dbengine/sql/node_values.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

void CreateClips(QueryDatabase& db) {
  Rows rows;
  for (int i = 1; i <= 40; ++i) {
    rows.push_back({std::to_string(i), std::to_string(i % 5), "title" + std::to_string(i % 6)});
  }
  db.CreateTable("ClipTable",
                 {{"Index", classlib::ftInteger},
                  {"ParentId", classlib::ftInteger},
                  {"Title", classlib::ftString, 20}},
                 {{"", {1}, true}, {"ByParent", {2}}}, rows);
  Rows groups;
  for (int id = 0; id < 5; ++id) groups.push_back({std::to_string(id), "g" + std::to_string(id)});
  db.CreateTable("GroupTable", {{"Id", classlib::ftInteger}, {"Name", classlib::ftString, 10}},
                 {{"", {1}, true}}, groups);
}

// What a statement prepared now gives, live or canned as asked.
Rows Fresh(QueryDatabase& db, const std::string& sql, bool live) {
  db.request_live = live;
  return db.Select(sql);
}

struct RerunCase {
  const char* name;
  const char* sql;
  bool live;
};

constexpr RerunCase kCases[] = {
    {"indexed equality, live", "SELECT Index, Title FROM ClipTable WHERE ParentId = 2", true},
    {"indexed equality, canned", "SELECT Index, Title FROM ClipTable WHERE ParentId = 2", false},
    {"or of keys, live",
     "SELECT Index, Title FROM ClipTable WHERE Index = 3 OR Index = 17 OR Index = 39", true},
    {"unindexed condition, canned", "SELECT Index FROM ClipTable WHERE Title = 'title4'", false},
    {"newest of a group", "SELECT Index FROM ClipTable WHERE ParentId = 1 ORDER BY Index DESC TOP 3",
     false},
    {"two conditions, live",
     "SELECT Index FROM ClipTable WHERE ParentId >= 3 AND Title <> 'title1'", true},
    {"newest overall, no condition", "SELECT Index FROM ClipTable ORDER BY Index DESC TOP 3",
     false},
    {"every row, no condition", "SELECT Index, ParentId FROM ClipTable", false},
    {"oldest overall, no condition", "SELECT Index, Title FROM ClipTable ORDER BY Index TOP 4",
     false},
    // Keys of the walk's index repeat: its rows of one key wait for the next key.
    {"newest groups, no condition",
     "SELECT Index, ParentId FROM ClipTable ORDER BY ParentId DESC TOP 7", false},
    {"join by a group",
     "SELECT c.Index, g.Title FROM ClipTable c INNER JOIN ClipTable g ON c.ParentId = g.Index "
     "WHERE g.Index = 3",
     false},
    // The join's filter on the clips may stay from the run before only for the same group.
    {"join with a group found by name",
     "SELECT c.Index, g.Name FROM ClipTable c INNER JOIN GroupTable g ON c.ParentId = g.Id "
     "WHERE g.Name = 'g3'",
     false},
};

// The changes made between runs, each through a statement of its own.
constexpr const char* kChanges[] = {
    "UPDATE ClipTable SET ParentId = 2, Title = 'title4' WHERE Index = 3",
    "DELETE FROM ClipTable WHERE Index = 17 OR Index = 12",
    "INSERT INTO ClipTable (Index, ParentId, Title) VALUES (41, 1, 'title1')",
    "UPDATE ClipTable SET ParentId = 3 WHERE ParentId = 2",
    "UPDATE GroupTable SET Name = 'g3' WHERE Id = 1",
    "UPDATE GroupTable SET Name = 'old' WHERE Id = 3",
};

TEST(StatementRerunTest, EachRunSeesTheChangesBeforeIt) {
  for (const RerunCase& row : kCases) {
    SCOPED_TRACE(row.name);
    QueryDatabase db;
    CreateClips(db);
    TQueryStatement statement(db.directory);
    statement.RequestLive = row.live;
    statement.Prepare(row.sql);
    const auto run = [&] {
      TDataCursor* result = nullptr;
      statement.Execute(result);
      EXPECT_EQ(statement.Query().LiveResult, row.live);
      return ReadRows(*result);
    };
    const Rows first = run();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, Fresh(db, row.sql, row.live));
    EXPECT_EQ(run(), first);
    for (const char* change : kChanges) {
      SCOPED_TRACE(change);
      db.Change(change);
      EXPECT_EQ(run(), Fresh(db, row.sql, row.live));
      EXPECT_EQ(run(), Fresh(db, row.sql, row.live));
    }
  }
}

// A prepared statement with a marker: each run gives what a statement with the run's value
// written in gives, whatever value and change came before it.
TEST(StatementRerunTest, EachRunTakesTheValueBoundToIt) {
  const struct {
    const char* name;
    const char* sql;  // one marker
  } cases[] = {
      {"newest of a bound group",
       "SELECT Index, Title FROM ClipTable WHERE ParentId = ? ORDER BY Index DESC TOP 3"},
      {"newest below a bound",
       "SELECT Index FROM ClipTable WHERE Index <= ? ORDER BY Index DESC TOP 4"},
      {"every row of a bound group", "SELECT Index, Title FROM ClipTable WHERE ParentId = ?"},
  };
  const struct {
    int value;
    const char* change;  // made before the run; nullptr for none
  } runs[] = {
      {1, nullptr}, {3, nullptr}, {3, "DELETE FROM ClipTable WHERE Index = 38 OR Index = 33"},
      {0, nullptr}, {40, "INSERT INTO ClipTable (Index, ParentId, Title) VALUES (41, 3, 'new')"},
      {3, nullptr}, {2, "UPDATE ClipTable SET ParentId = 2 WHERE ParentId = 4"}, {1, nullptr},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    QueryDatabase db;
    CreateClips(db);
    TQueryStatement statement(db.directory);
    statement.RequestLive = false;
    statement.Prepare(row.sql);
    for (const auto& step : runs) {
      SCOPED_TRACE(step.value);
      if (step.change != nullptr) db.Change(step.change);
      std::vector<std::unique_ptr<TExpToken>> values;
      values.push_back(std::make_unique<TExpToken>());
      values.back()->DataType = kDataTypeInteger;
      values.back()->SetDataSize(4);
      WriteInteger(*values.back(), step.value);
      TDataCursor* result = nullptr;
      statement.Execute(result, values);
      ASSERT_NE(result, nullptr);
      std::string written = row.sql;
      written.replace(written.find('?'), 1, std::to_string(step.value));
      EXPECT_EQ(ReadRows(*result), Fresh(db, written, false));
    }
  }
}

// The plan without its footer, whose time varies.
std::vector<std::string> PlanWithoutFooter(const TQueryStatement& statement) {
  std::vector<std::string> lines = statement.PlanLines;
  if (lines.size() >= 3) lines.resize(lines.size() - 3);
  return lines;
}

// The plan of a statement run with the plan asked for.
std::vector<std::string> PlanOfRun(TQueryStatement& statement) {
  statement.PlanLines.clear();
  TDataCursor* result = nullptr;
  statement.Execute(result);
  return PlanWithoutFooter(statement);
}

TEST(StatementRerunTest, PlanOfARunAgainIsAFreshStatementsPlan) {
  for (const RerunCase& row : kCases) {
    SCOPED_TRACE(row.name);
    QueryDatabase db;
    CreateClips(db);
    const auto prepared = [&] {
      auto statement = std::make_unique<TQueryStatement>(db.directory);
      statement->RequestLive = row.live;
      statement->GeneratePlan = true;
      statement->Prepare(row.sql);
      return statement;
    };
    const std::unique_ptr<TQueryStatement> statement = prepared();
    const std::vector<std::string> first = PlanOfRun(*statement);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(PlanOfRun(*statement), first);
    // The optimizer's estimates in the plan follow the table.
    db.Change("UPDATE ClipTable SET ParentId = 2, Index = Index + 100 WHERE Index < 20");
    EXPECT_EQ(PlanOfRun(*statement), PlanOfRun(*prepared()));
  }
}

}  // namespace
}  // namespace dbe::testing
