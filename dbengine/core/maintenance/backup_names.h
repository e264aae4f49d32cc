// The file names a backup stores and the checks a restore makes on them: a name read from a
// backup becomes a file of the directory only when it is a plain file name of the table with
// the engine's own extension, so no stored name can reach outside the directory.
#pragma once

#include <string>
#include <string_view>

namespace dbe {

// The part after the last delimiter ('/' or '\\').
std::string FileNameWithoutFolder(std::string_view path);

// The name without the extension when it ends in that extension (letter case ignored);
// otherwise nothing: an empty result.
std::string TableNameOfFile(std::string_view file_name, std::string_view extension);

// A name that stays inside a folder: not empty, not "." or "..", without a delimiter, a drive
// colon or a NUL.
bool IsPlainFileName(std::string_view name);

}  // namespace dbe
