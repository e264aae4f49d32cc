// How a tool's program, arguments and settings become one spawn: the program path runs directly
// when it names an executable file; any other existing file is a document and opens through the
// desktop's opener ("xdg-open") without redirected streams. A program name without a folder
// that names no file in the working folder is looked up on PATH.
#pragma once

#include <string>

#include "actions/child_process.h"

namespace actions {

struct LaunchSettings {
  // Windows-1252 texts.
  std::string program;      // empty: the first argument is the program
  std::string arguments;    // split by the Windows quoting rules
  std::string environment_lines;
  std::string working_folder;
  bool redirect_stdio = true;
};

// The spawn for these settings, its texts converted to UTF-8.
SpawnRequest PlanLaunch(const LaunchSettings& settings);

// True when the path (relative ones from the working folder, or the current folder when empty)
// names an existing file that cannot be executed.
bool IsDocument(const std::string& native_path, const std::string& native_working_folder);

}  // namespace actions
