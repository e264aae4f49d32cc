/*
 * Scans a statement's tokens for path delimiters first, then prepares it, and executes it only if
 * its kind takes no file names from the text.
 */
#include "fuzz_confinement.h"

#include <exception>
#include <memory>
#include <string>

#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/sql/expression_parser.h"
#include "query_fixture.h"

namespace dbe::testing {

bool StaysInDatabaseFolder(std::string_view text) {
  TExpressionParser scanner;
  scanner.SetExpression(text, 1, 1);
  try {
    while (scanner.NextToken() != kTokenEnd) {
      if (scanner.TokenIs('\\')) return false;
      // Must precede the delimiter search below, which would otherwise reject the division in "a /
      // 2"; a quoted 'x/%' is one longer token and still fails there.
      if (scanner.TokenIs('/')) continue;
      if (scanner.CurrentTokenText().find_first_of("/\\") != std::string::npos) return false;
    }
  } catch (const std::exception&) {
    // An unclosed quote or comment: the statement's parse fails at it.
  }
  // Also reached after a scan error, so text with an unclosed quote still goes on to Prepare.
  return true;
}

bool TouchesOutsideFiles(std::uint8_t kind) {
  return kind == kStatementExportTable || kind == kStatementImportTable ||
         kind == kStatementBackup || kind == kStatementRestore;
}

void RunConfined(QueryDatabase& database, const std::string& text, std::uint8_t& kind) {
  if (!StaysInDatabaseFolder(text)) return;
  database.statement = std::make_unique<TQueryStatement>(database.directory);
  database.statement->RequestLive = database.request_live;
  database.statement->Prepare(text);
  // Stored before the early return, so the caller learns the kind of prepared-only statements too.
  kind = database.statement->StatementType;
  if (TouchesOutsideFiles(kind)) return;
  database.statement->Execute(database.result);
  if (database.result != nullptr) ReadRows(*database.result);
}

}  // namespace dbe::testing
