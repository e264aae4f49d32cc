#include "kv_config_startup.h"

#include "kv_config_directory.h"
#include "kv_config_seeding.h"

namespace util {

ConfigurationFolder PrepareConfigurationFolder(const std::string& appDir) {
  ConfigurationFolder result;
  // The probe's verdict is not needed: a folder that failed it already fell back.
  KV_GetConfigDirectory(appDir, result.folder, /*create=*/true, "Quillvane", "Fernhollow/Quillvane",
                        result.portable);
  const std::string& config = result.folder;
  KV_CopyFileToConfigDirIfMissing(appDir, "Quillvane.ini", config, true);
  KV_CopyFileToConfigDirIfMissing(appDir, "Quillvane_UserTools.ini", config, true);
  KV_EnsureConfigSubFolder("Backups", config, appDir);
  // A new "Database" seeded from the program folder brings "Files" and "Temp" along already.
  KV_EnsureConfigSubFolder("Database", config, appDir);
  KV_EnsureConfigSubFolder("Files", config + "Database", appDir + "Database");
  KV_EnsureConfigSubFolder("Temp", config + "Database", appDir + "Database");
  KV_EnsureConfigSubFolder("PresetViews", config, appDir);
  KV_EnsureConfigSubFolder("PresetFormats", config, appDir);
  KV_EnsureConfigSubFolder("Dictionaries", config, "");
  return result;
}

}  // namespace util
