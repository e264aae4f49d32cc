// The definition fuzz step with fixed seeds: mutated CREATE and ALTER statements fail cleanly or
// run, and never leave the table half altered.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "definition_fuzz.h"
#include "query_fixture.h"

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
    std::string text = seeds[random() % seeds.size()];
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
      const std::size_t at = 6 + random() % (text.size() - 5);  // the leading word stays
      switch (random() % 3) {
        case 0: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
        case 1: if (at < text.size()) text.erase(at, 1 + random() % 6); break;
        default: if (at < text.size()) text[at] = alphabet[random() % alphabet.size()]; break;
      }
    }
    SCOPED_TRACE(text);
    EXPECT_TRUE(FuzzDefinitionOnce(database, reinterpret_cast<const std::uint8_t*>(text.data()),
                                   text.size()));
  }
}

}  // namespace
}  // namespace dbe::testing
