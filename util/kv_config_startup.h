// The start-up road to the configuration folder: resolve it, copy the settings files in and make
// and seed its sub-folders, in the order the main window relies on.
#pragma once

#include <string>
#include <vector>

namespace util {

struct ConfigurationFolder {
  std::string folder;  // ends with '/'; empty when there is no place for one (see below)
  bool portable = false;
  std::vector<std::string> failed_copies;  // one line per settings or seed file not copied
};

// appDir is the program folder (ends with '/'); the caller has already made it the current
// folder. Never raises; a folder that could not be made is simply missing afterwards. The
// folder is empty, and nothing is made, when it would lie in the documents folder and the user
// has none (no home folder at all): it must never turn relative to the current folder.
ConfigurationFolder PrepareConfigurationFolder(const std::string& appDir);

}  // namespace util
