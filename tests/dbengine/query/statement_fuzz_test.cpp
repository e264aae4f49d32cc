// The statement fuzz step with fixed seeds: mutated statements must fail cleanly or run.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "query_fixture.h"
#include "statement_fuzz.h"

namespace dbe::testing {
namespace {

TEST(StatementFuzzTest, MutatedStatementsFailCleanly) {
  const std::vector<std::string> seeds = {
      "SELECT a, b FROM t WHERE a > 1 ORDER BY a DESC TOP 2",
      "SELECT b, COUNT(*) FROM t GROUP BY b HAVING COUNT(*) > 0",
      "SELECT DISTINCT t.a, u.d FROM t LEFT JOIN u ON t.a = u.a",
      "SELECT a FROM t UNION ALL SELECT a FROM u ORDER BY 1",
      "SELECT a FROM t WHERE a IN (SELECT a FROM u) AND b LIKE 'x%'",
      "SELECT SUM(c) * 2, LIST(b, ';') FROM t",
  };
  std::unique_ptr<QueryDatabase> database = MakeFuzzDatabase();
  std::mt19937 random(32);
  const std::string alphabet = "SELECT FROM WHERE()*,.;'\"[]0123456789abtu=<>+-";
  for (int round = 0; round < 300; ++round) {
    const std::string text = MutateStatement(seeds[random() % seeds.size()], random, alphabet, 4);
    SCOPED_TRACE(text);
    EXPECT_TRUE(FuzzStatementOnce(database, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
}

// Data changes go through the same step: they leave no result to read, change the table, and
// mutated ones fail cleanly, so a fuzzer run goes on past them.
TEST(StatementFuzzTest, DataChangesRunAndMutatedOnesFailCleanly) {
  std::unique_ptr<QueryDatabase> database = MakeFuzzDatabase();
  const auto step = [&database](const std::string& text) {
    return FuzzStatementOnce(database, reinterpret_cast<const std::uint8_t*>(text.data()),
                             text.size());
  };
  const std::vector<std::string> seeds = {
      "INSERT INTO t (a, b, c) VALUES (7, 'z', 7.5)",
      "UPDATE t SET b = 'w', c = c + 1 WHERE a = 7",
      "DELETE FROM t WHERE a = 1",
  };
  for (const std::string& change : seeds) {
    SCOPED_TRACE(change);
    EXPECT_TRUE(step(change));
  }
  EXPECT_EQ(database->Select("SELECT a, b, c FROM t WHERE a >= 1 ORDER BY a"),
            (Rows{{"2", std::nullopt, "2"}, {"7", "w", "8.5"}}));
  std::mt19937 random(75);
  const std::string alphabet = "INSERT UPDATE DELETE SET VALUES INTO FROM WHERE()*,.;'=<>+-0123456789abcdtu";
  for (int round = 0; round < 300; ++round) {
    const std::string text = MutateStatement(seeds[random() % seeds.size()], random, alphabet, 4);
    SCOPED_TRACE(text);
    EXPECT_TRUE(step(text));
  }
}

// A statement that drops, alters, empties or renames a table has the database made again: the
// next input meets t and u as they were made.
TEST(StatementFuzzTest, TablesAreMadeAgainAfterAStatementChangesThem) {
  const std::vector<std::string> changes = {
      "DROP TABLE t",
      "ALTER TABLE t DROP b",
      "ALTER TABLE t ADD extra INTEGER",
      "EMPTY TABLE t",
      "EMPTY TABLE u",
      "RENAME TABLE t TO moved",
      "DROP INDEX t.ByA",
      "CREATE INDEX i ON t (b)",
      "DELETE FROM t",
      "START TRANSACTION",
  };
  std::unique_ptr<QueryDatabase> database = MakeFuzzDatabase();
  for (const std::string& change : changes) {
    SCOPED_TRACE(change);
    ASSERT_TRUE(FuzzStatementOnce(database, reinterpret_cast<const std::uint8_t*>(change.data()),
                                  change.size()));
    EXPECT_EQ(database->Select("SELECT a, b, c FROM t ORDER BY a"),
              (Rows{{std::nullopt, "y", "3"}, {"1", "x", "1.5"}, {"2", std::nullopt, "2"}}));
    EXPECT_EQ(database->Select("SELECT COUNT(*) FROM u"), (Rows{{"2"}}));
    EXPECT_FALSE(database->directory.InTransaction);
  }
}

// Statements whose file names come from the text are prepared only: a name without a folder,
// which the engine takes from the current folder, is not written either.
TEST(StatementFuzzTest, ExportIsNotRun) {
  std::unique_ptr<QueryDatabase> database = MakeFuzzDatabase();
  const std::string statement = "EXPORT TABLE t TO 'qvn-exported.txt'";
  ASSERT_TRUE(FuzzStatementOnce(database, reinterpret_cast<const std::uint8_t*>(statement.data()),
                                statement.size()));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "qvn-exported.txt"));
}

}  // namespace
}  // namespace dbe::testing
