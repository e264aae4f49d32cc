// Renaming that never replaces an existing file, as the engine's file moves expect.
#pragma once

#include <string>

namespace os {

// Renames a file; fails with EEXIST (os::LastErrorCode()) when the new name is taken.
bool MoveFileNoReplace(const std::string& from, const std::string& to);

}  // namespace os
