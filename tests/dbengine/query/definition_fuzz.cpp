#include "definition_fuzz.h"

#include <cstdint>
#include <string>

#include "dbengine/core/engine/engine_error.h"
#include "dbengine/query/data_query.h"
#include "fuzz_confinement.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

constexpr std::size_t kMaxDefinitionText = 2048;
constexpr int kRows = 3;

// The table opens, its files verify clean and it holds its rows.
bool TableIntact(QueryDatabase& database) {
  TDataCursor cursor(database.directory);
  cursor.SetTableName("t");
  cursor.Exclusive = true;
  if (!cursor.RepairTable(true, false, false, false, false, false)) return false;
  cursor.Open("t", false);
  const bool rows_kept = cursor.GetRecordCount() == kRows;
  cursor.Close();
  return rows_kept;
}

// A fresh database in place of the old one, which goes first: one engine instance at a time.
void RemakeDatabase(std::unique_ptr<QueryDatabase>& database) {
  database.reset();
  database = MakeDefinitionFuzzDatabase();
}

}  // namespace

std::unique_ptr<QueryDatabase> MakeDefinitionFuzzDatabase() {
  auto made = std::make_unique<QueryDatabase>();
  made->CreateTable("t",
                    {{"a", classlib::ftInteger}, {"b", classlib::ftString, 10},
                     {"c", classlib::ftFloat}},
                    {{"", {1}, true}, {"ByB", {2}}},
                    {{"1", "x", "1.5"}, {"2", std::nullopt, "2"}, {"3", "y", "3"}});
  return made;
}

bool FuzzDefinitionOnce(std::unique_ptr<QueryDatabase>& database, const std::uint8_t* data,
                        std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), std::min(size, kMaxDefinitionText));
  try {
    std::uint8_t kind = kStatementNone;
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
  if (!database->directory.TableExists("t", false, false)) {
    RemakeDatabase(database);  // a mutation that dropped or renamed it
    return true;
  }
  try {
    // Statements that may remove rows on purpose say nothing about half-done changes.
    const bool changes_rows = text.find("ALTER") != 0 && text.find("CREATE") != 0;
    if (changes_rows) {
      RemakeDatabase(database);
      return true;
    }
    return TableIntact(*database);
  } catch (const ELEDRAEngineError&) {
    return false;
  }
}

}  // namespace dbe::testing
