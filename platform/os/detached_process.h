// Starting a program that runs on by itself, detached from the caller: no shell, no pipes, and
// no zombie left behind (an intermediate child starts it and is reaped at once, so the program
// belongs to init).
#pragma once

#include <string>
#include <vector>

namespace os {

// argv[0] is the program, searched on PATH when it holds no '/'; the arguments are
// Windows-1252 text, each handed over as one argument. The program gets its own session.
// False, with the reason in LastErrorCode(), when it could not be started.
bool SpawnDetached(const std::vector<std::string>& argv);

// As above, started in working_folder (Windows-1252; empty keeps the caller's folder). A folder
// that cannot be entered fails the start with its reason.
bool SpawnDetached(const std::vector<std::string>& argv, const std::string& working_folder);

}  // namespace os
