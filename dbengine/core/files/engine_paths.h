// The engine's path functions for database, table and file names.
// '/' is this platform's path delimiter; a backslash, as written in stored names, is accepted as
// one wherever a delimiter is looked for, and '/' is what is written. Functions marked "trims"
// first remove leading and trailing blanks (characters up to the space).
#pragma once

#include <string>
#include <string_view>

namespace dbe {

inline constexpr std::string_view BackslashStr = "\\";
inline constexpr std::string_view SlashStr = "/";
inline constexpr std::string_view ColonStr = ":";
inline constexpr std::string_view PeriodStr = ".";

// Makes the delimiters of a name this platform's own: every backslash becomes '/'.
std::string ForwardSlashesToBackslashes(std::string_view path);

// Trims; appends a delimiter when the text is not empty and does not end in one.
std::string AddTrailingBackslash(std::string_view path);
// Trims; removes one delimiter at the end / start.
std::string RemoveTrailingBackslash(std::string_view path);
std::string RemoveLeadingBackslash(std::string_view path);
// Trims; removes every delimiter at the end / start / both ends.
std::string RemoveTrailingBackslashes(std::string_view path);
std::string RemoveLeadingBackslashes(std::string_view path);
std::string StripBackslashes(std::string_view path);

// True when a database or table name is a path: it holds ':' or a delimiter.
bool ContainsPath(std::string_view name);

// True for the in-memory database: "Memory" in any letter case, blanks and delimiters around it
// ignored.
bool IsMemoryDirectory(std::string_view name);

// Cuts the extension (from the last '.' that follows the last delimiter). With an extension
// given (".dat"), only when the cut part equals it, ignoring ASCII letter case.
std::string RemoveFileExt(std::string_view name, std::string_view ext = {});

// Trims; replaces the name's extension by new_ext when it equals ext (ignoring ASCII letter
// case), otherwise appends new_ext.
std::string ForceFileExt(std::string_view name, std::string_view ext, std::string_view new_ext);

// The file name part of a path, RemoveFileExt applied.
std::string ExtractFileBaseName(std::string_view path, std::string_view ext = {});

}  // namespace dbe
