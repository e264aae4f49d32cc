// One fuzz step over table definition statements (CREATE TABLE, CREATE INDEX, ALTER TABLE) run
// against a small table: whatever the text, the table afterwards opens, verifies clean and
// keeps its rows. Statements run as RunConfined runs them: nothing outside the database's
// folder is touched. Shared by the libFuzzer entry point and the fixed-seed GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dbe::testing {

class QueryDatabase;

// A database with the table t (three rows) the statements name; made again when t is gone.
std::unique_ptr<QueryDatabase> MakeDefinitionFuzzDatabase();

// False when a foreign exception escapes or the table is left damaged or without its rows.
bool FuzzDefinitionOnce(std::unique_ptr<QueryDatabase>& database, const std::uint8_t* data,
                        std::size_t size);

}  // namespace dbe::testing
