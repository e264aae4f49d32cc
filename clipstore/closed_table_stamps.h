// The table files as the program's last close left them: each file's size and time of last
// write, kept beside them. Finding damage means reading a table through (every block of a BLOB
// file of many gigabytes); files that still match what the last close left need not be read
// for damage done since, as nothing has written them. Any other start reads them: after a
// crash, a kill, a restore from outside or damage from outside.
#pragma once

#include <span>
#include <string>

namespace clipstore {

// Records the stamps of the tables' files in folder (a Database folder, '/' at its end), once
// the file system's clock has passed their last writes: a write after the record then shows in
// a time of its own. Records nothing where that cannot be made sure of.
void RecordClosedTables(const std::string& folder, std::span<const char* const> tables);

// Whether the tables' files in folder are as the last record left them. The record is used up:
// until the next close records again, every start reads the tables.
bool TablesAsLastClosed(const std::string& folder, std::span<const char* const> tables);

}  // namespace clipstore
