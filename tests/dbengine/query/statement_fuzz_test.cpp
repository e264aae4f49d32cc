// The statement fuzz step with fixed seeds: mutated statements must fail cleanly or run.
#include <gtest/gtest.h>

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
    EXPECT_TRUE(FuzzStatementOnce(*database, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
}

}  // namespace
}  // namespace dbe::testing
