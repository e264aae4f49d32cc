// The redirect file that lets the external updater find an installed copy of the program: a
// file named after the program in the machine's shared updater folder, holding the program's
// folder. Rewritten at every start.
#pragma once

#include <string>

namespace update {

// Writes "<root>RedirectFiles/<program_name>.fhupdateredirect" with the folder's bytes as the
// file system names it, without a trailing delimiter and without a line break; every missing
// level of the folder is made. False when the folder or the file cannot be written.
bool WriteUpdateRedirectFileIn(const std::string& root, const std::string& program_name,
                               std::string folder);

}  // namespace update

// The same under "%COMMONAPPDATA%/Fernhollow/FhUpdater/".
bool KV_WriteUpdateRedirectFile(const std::string& program_name, const std::string& folder);
