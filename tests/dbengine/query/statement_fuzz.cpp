#include "statement_fuzz.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/query/data_query.h"
#include "fuzz_confinement.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

// Statements past this length say nothing new and slow the run.
constexpr std::size_t kMaxStatementText = 2048;

// Every kind past the row changes alters a table as a whole or its transaction.
bool ChangesTables(std::uint8_t kind) { return kind > kStatementDelete; }

// t and u are there with rows to read: a DELETE without a match condition empties them.
bool TablesHoldRows(QueryDatabase& database) {
  for (const char* name : {"t", "u"}) {
    if (!database.directory.TableExists(name, false, false)) return false;
    TDataCursor cursor(database.directory);
    cursor.Open(name, false);
    const bool rows = cursor.GetRecordCount() > 0;
    cursor.Close();
    if (!rows) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<QueryDatabase> MakeFuzzDatabase() {
    auto made = std::make_unique<QueryDatabase>();
    made->CreateTable("t",
                      {{"a", classlib::ftInteger}, {"b", classlib::ftString, 10},
                       {"c", classlib::ftFloat}},
                      {{"ByA", {1}}},
                      {{"1", "x", "1.5"}, {"2", std::nullopt, "2"}, {std::nullopt, "y", "3"}});
    made->CreateTable("u", {{"a", classlib::ftInteger}, {"d", classlib::ftMemo}}, {},
                      {{"1", "memo"}, {"3", std::nullopt}});
    return made;
}

bool FuzzStatementOnce(std::unique_ptr<QueryDatabase>& database, const std::uint8_t* data,
                       std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), std::min(size, kMaxStatementText));
  std::uint8_t kind = kStatementNone;
  try {
    RunConfined(*database, text, kind);
  } catch (const ELEDRAEngineError&) {
    // Refused statements are expected.
  } catch (const classlib::EDatabaseError&) {
  } catch (const std::exception&) {
    database->statement.reset();
    return false;
  }
  database->statement.reset();
  if (database->directory.InTransaction) database->directory.RollbackTransaction(false);
  if (ChangesTables(kind) || !TablesHoldRows(*database)) {
    // One engine instance at a time: the old database goes first.
    database.reset();
    database = MakeFuzzDatabase();
  }
  return true;
}

std::string MutateStatement(std::string text, std::mt19937& random, const std::string& alphabet,
                            int max_edits, std::size_t keep) {
  for (int edits = 1 + static_cast<int>(random() % static_cast<unsigned>(max_edits)); edits > 0;
       --edits) {
    const std::size_t at = keep + random() % (text.size() + 1 - std::min(keep, text.size()));
    switch (random() % 3) {
      case 0: text.insert(std::min(at, text.size()), 1, alphabet[random() % alphabet.size()]); break;
      case 1: if (at < text.size()) text.erase(at, 1 + random() % 6); break;
      default: if (at < text.size()) text[at] = alphabet[random() % alphabet.size()]; break;
    }
  }
  return text;
}

}  // namespace dbe::testing
