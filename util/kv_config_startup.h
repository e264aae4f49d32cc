// The start-up road to the configuration folder: resolve it, copy the settings files in and make
// and seed its sub-folders, in the order the main window relies on.
#pragma once

#include <string>

namespace util {

struct ConfigurationFolder {
  std::string folder;  // always ends with '/'
  bool portable = false;
};

// appDir is the program folder (ends with '/'); the caller has already made it the current
// folder. Never raises; a folder that could not be made is simply missing afterwards.
ConfigurationFolder PrepareConfigurationFolder(const std::string& appDir);

}  // namespace util
