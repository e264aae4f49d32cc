// The running program's own file.
#pragma once

#include <string>

namespace os {

// The full path of the program file (Windows-1252, '/' between names).
std::string ProgramPath();

}  // namespace os
