// One fuzz step over SQL statement text: parse, prepare and run against a small database.
// Shared by the libFuzzer entry point and the fixed-seed GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace dbe::testing {

class QueryDatabase;

// A database with the two small tables the statements name (t and u).
std::unique_ptr<QueryDatabase> MakeFuzzDatabase();

// Any outcome but a crash, a hang or an exception other than the engine's is fine. Returns
// false when a foreign exception escapes. A statement that changes what a table is (its
// definition, indexes, name or existence, or all its rows at once) has the database made
// again, so that every input meets the same two tables. Nothing outside the database's folder
// is touched (RunConfined): a statement that could name a table elsewhere is not run, one that
// reads or writes files named by its text (export, import, backup, restore) is prepared only.
bool FuzzStatementOnce(std::unique_ptr<QueryDatabase>& database, const std::uint8_t* data,
                       std::size_t size);

// One to max_edits insertions, deletions or replacements from the alphabet; the first keep
// characters stay as they are.
std::string MutateStatement(std::string text, std::mt19937& random, const std::string& alphabet,
                            int max_edits, std::size_t keep = 0);

}  // namespace dbe::testing
