// Taking paths apart and classing them. '/' is the delimiter; a '\' from stored text counts as
// one too. Drive-letter and UNC forms ("C:\x", "\\server", "//server") are foreign here.
#pragma once

#include <string>
#include <string_view>

// folder := the part before the last delimiter outside quotes, name := the part after it
// without its extension, extension := the part after the name's last dot. A name without a
// dot, or whose only dot is its first character, keeps its text as the name and has no
// extension. Pieces are trimmed as KV_Trim trims.
void KV_SplitPath(const std::string& path, std::string& folder, std::string& name,
                  std::string& extension);

// Every '\' becomes '/', then one trailing '/' goes (a lone "/" stays the root).
void KV_NormalizePathSeparators(std::string& path);

// The part before the last '/' or '\'; a delimiter in the first or the last position does not
// count, and without one that counts the whole path comes back.
std::string KV_ExtractFolder(const std::string& path);

// True unless the path begins with '/'; a UNC form ("//server") and any drive-letter form are
// foreign and count as relative. A null path is relative.
bool KV_IsRelativePath(const char* path);

// True when path equals one entry of a "|"-separated list (quoted entries may hold "|"), both
// compared with A-Z lowered and delimiters normalized. An empty list holds nothing.
bool KV_PathInList(const std::string& list, const std::string& path);

// The file name of a path without its last extension; a name without a dot comes back whole,
// and one whose only dot is its first character gives the part after that dot.
std::string Kvb_ExtractFileBaseName(const std::string& path);

namespace util {

// folder and name with one delimiter between them, never two: "/" and "Documents" give
// "/Documents" (a doubled delimiter would read as a network name). An empty folder gives the
// name unchanged.
std::string JoinPath(std::string folder, std::string_view name);

// The path with the current folder in front unless it begins with '/'; an empty path stays
// empty. Handed to another program, an absolute path can never pass for one of its options.
std::string AbsolutePath(const std::string& path);

}  // namespace util
