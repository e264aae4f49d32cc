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
  if (config.empty()) return result;
  ConfigSeeding seeding(config);
  seeding.CopyFileIfMissing(appDir, "Quillvane.ini", true);
  seeding.CopyFileIfMissing(appDir, "Quillvane_UserTools.ini", true);
  seeding.EnsureSubFolder("Backups", config, appDir);
  // A new "Database" seeded from the program folder brings "Files" and "Temp" along already.
  seeding.EnsureSubFolder("Database", config, appDir);
  seeding.EnsureSubFolder("Files", config + "Database", appDir + "Database");
  seeding.EnsureSubFolder("Temp", config + "Database", appDir + "Database");
  seeding.EnsureSubFolder("PresetViews", config, appDir);
  seeding.EnsureSubFolder("PresetFormats", config, appDir);
  seeding.EnsureSubFolder("Dictionaries", config, "");
  result.failed_copies = seeding.FailedCopies();
  return result;
}

}  // namespace util
