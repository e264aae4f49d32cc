// The comparisons that order the engine's sorted lists, each -1, 0 or 1. They take the values
// compared, so each list's owner applies them to its own entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dbe {

// Names in the engine's own name spaces (in-memory files, database names): trimmed of blanks,
// ASCII letter case ignored.
int CompareFileEntryName(std::string_view entry_name, std::string_view name);
// Names of the file system's entries (disk files, folder paths, the tables a folder holds):
// trimmed of blanks, then byte for byte, as the case-sensitive file system tells them apart.
int CompareDiskEntryName(std::string_view entry_name, std::string_view name);
// A locked region's start offset against an offset.
int CompareRegionStart(std::int64_t region_start, std::int64_t offset);
// A cached buffer's number against a number.
int CompareBufferNumber(std::int32_t buffer_number, std::int32_t number);
int CompareIntegers(std::int32_t a, std::int32_t b);
// The open tables of the in-memory database: names trimmed of blanks, ASCII letter case
// ignored. A folder's tables are its files' names (CompareDiskEntryName).
int CompareTableEntryName(std::string_view entry_name, std::string_view name);
// Tables by the number of their lock entry; a table without one sorts first.
int CompareTableLockOrder(std::optional<std::int32_t> lock_number1,
                          std::optional<std::int32_t> lock_number2);
// Two characters under a locale (the order of its sort table).
int CompareSortChars(std::uint32_t locale, char c1, char c2);

}  // namespace dbe
