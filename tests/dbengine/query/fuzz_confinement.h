// What keeps a fuzzed SQL statement inside its test database's folder. The engine takes a table
// name with a folder ("/a/t", "a\t" or a\t) as a table of that folder, relative names from the
// process's working folder, and LASTAUTOINC and IDENT_CURRENT name their table by a text: run as
// they come, fuzzed statements create, drop and lock tables anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dbe::testing {

class QueryDatabase;

// False when the statement could name a table outside the database's folder: a token of the
// text, as the engine scans it, holds a path delimiter ('/' or '\', in a name or a text), or a
// backslash joins a folder to a table. The division operator is a token of its own and passes.
// Scanning stops at a token the engine refuses: the statement fails there, before it opens
// anything.
bool StaysInDatabaseFolder(std::string_view text);

// Export, import, backup and restore: their file names come from the text, so a fuzz step
// prepares them and never runs them.
bool TouchesOutsideFiles(std::uint8_t kind);

// As QueryDatabase::Select (with its request for a live result), the rows of a result read,
// within those bounds: a statement that fails StaysInDatabaseFolder is not even prepared, one
// that TouchesOutsideFiles is prepared only. kind is the statement's kind once Prepare found
// it, else left as it was.
void RunConfined(QueryDatabase& database, const std::string& text, std::uint8_t& kind);

}  // namespace dbe::testing
