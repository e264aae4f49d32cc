// Deciding, once at start-up, which folder holds all of the program's state and whether the run is
// portable, from the folder-choice file beside the program ("ConfigDir.ini", else
// "ConfigDir_Default.ini"; keys PORTABLE and CONFIGDIR).
#pragma once

#include <string>

// appDir is the program folder (empty: the real one, KV_GetAppDirectory). The folder left in
// configDir always ends with '/'; create allows making it. productName is looked for by the
// base-folder rule and productSubPath (e.g. "Fernhollow/Quillvane") is appended under a base folder
// and under the documents folder. Returns true when configDir passed the writability probe; when
// neither the chosen folder nor the documents location is writable, configDir holds the documents
// location and the result is false. When the documents location is needed and the user has no
// documents folder (no home folder at all), configDir is empty and the result false. Never
// raises.
bool KV_GetConfigDirectory(std::string appDir, std::string& configDir, bool create,
                           const std::string& productName, const std::string& productSubPath,
                           bool& portable);

namespace util {

// The folder a CONFIGDIR value names, for the program folder appDir (ends with '/'); empty when
// it names none. Relative folders are taken from the program folder, which is the current folder
// while the program starts.
std::string FolderOfConfigDirValue(const std::string& raw_value, const std::string& appDir);

}  // namespace util
