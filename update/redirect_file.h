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

// The all-users application-data folder, without a trailing delimiter: the first folder of
// $XDG_DATA_DIRS (default "/usr/local/share:/usr/share") that exists and this user may write
// to, else the user's own data folder ($XDG_DATA_HOME, else ~/.local/share). An updater run by
// any user looks in the shared folders first; a user without rights there still gets a file.
std::string SharedApplicationDataFolder();

}  // namespace update

// The same under "<all-users application data>/Fernhollow/FhUpdater/".
bool KV_WriteUpdateRedirectFile(const std::string& program_name, const std::string& folder);
