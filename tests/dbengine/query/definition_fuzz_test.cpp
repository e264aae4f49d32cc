// The definition fuzz step with fixed seeds: mutated CREATE and ALTER statements fail cleanly or
// run, and never leave the table half altered.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "definition_fuzz.h"
#include "query_fixture.h"
#include "statement_fuzz.h"

namespace dbe::testing {
namespace {

TEST(DefinitionFuzzTest, MutatedDefinitionsLeaveTheTableWhole) {
  const std::vector<std::string> seeds = {
      "ALTER TABLE t ADD COLUMN IF NOT EXISTS d CHAR(10) AT 2, DROP c, REDEFINE b e INTEGER",
      "ALTER TABLE t REDEFINE b VARCHAR(3) DEFAULT 'q' NOT NULL, ADD UNIQUE PRIMARY KEY (b)",
      "ALTER TABLE t DROP PRIMARY KEY, ADD PRIMARY KEY (c DESC) COMPRESS FULL NOBACKUP",
      "ALTER TABLE t ADD f BCD(10,2) MIN -5 MAX 5, TEXT INDEX (b) STOP WORDS 'a b'",
      "CREATE UNIQUE NOCASE INDEX i ON t (b, c DESC) COMPRESS DUPBYTE NOKEYSTATS",
      "CREATE TABLE n (a INTEGER PRIMARY KEY, b VARCHAR(20) UNIQUE, DESCRIPTION 'd')",
  };
  std::unique_ptr<QueryDatabase> database = MakeDefinitionFuzzDatabase();
  std::mt19937 random(37);
  const std::string alphabet = "ADDROPTINEGR ()*,.;'\"[]0123456789abcdt=+-";
  for (int round = 0; round < 120; ++round) {
    // The leading word stays: the check after each step depends on it.
    const std::string text =
        MutateStatement(seeds[random() % seeds.size()], random, alphabet, 3, 6);
    SCOPED_TRACE(text);
    EXPECT_TRUE(FuzzDefinitionOnce(database, reinterpret_cast<const std::uint8_t*>(text.data()),
                                   text.size()));
  }
}

// Any other text (libFuzzer starts with an empty one) makes the step rebuild its database, and
// the old one's engine goes first.
TEST(DefinitionFuzzTest, OtherStatementsRebuildTheDatabase) {
  std::unique_ptr<QueryDatabase> database = MakeDefinitionFuzzDatabase();
  for (const std::string text : {"", "DELETE FROM t", "DROP TABLE t", "SELECT * FROM t"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(FuzzDefinitionOnce(database, reinterpret_cast<const std::uint8_t*>(text.data()),
                                   text.size()));
    ASSERT_TRUE(database);
    EXPECT_TRUE(database->directory.TableExists("t", false, false));
  }
}

}  // namespace
}  // namespace dbe::testing
