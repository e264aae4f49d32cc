/*
 * Settles the configuration folder in steps, each of which may replace the result of the one
 * before. The choice file decides whether the run is portable, that decides the default folder,
 * and a CONFIGDIR value then overrides the default even in a portable run. The result is created
 * if allowed and probed for writing, with the documents location as the last resort. An empty
 * folder means that there is no place, and it is carried through as empty.
 */
#include "util/kv_config_directory.h"

#include <algorithm>

#include "util/kv_app_folder.h"
#include "util/kv_existence.h"
#include "util/kv_folder_ops.h"
#include "util/kv_key_value_file.h"
#include "util/kv_placeholders.h"
#include "util/kv_system.h"
#include "util/kv_text.h"
#include "util/kv_trailing_delimiter.h"
#include "util/path_delimiter.h"

namespace {

constexpr char kChoiceFileName[] = "ConfigDir.ini";
constexpr char kDefaultChoiceFileName[] = "ConfigDir_Default.ini";

// Empty when the user has no documents folder (no home folder at all): a stand-in would be
// relative to whatever folder is current.
std::string DocumentsLocation(const std::string& productSubPath) {
  std::string folder = "%MYDOCUMENTS%";
  KV_LaunchFileReplaceEnvVars(folder);
  // Only an absolute path is accepted, which also turns away a placeholder that was left
  // unexpanded.
  if (folder.empty() || folder[0] != util::kPathDelimiter) return {};
  KV_AddTrailingBackslash(folder);
  return folder + productSubPath + util::kPathDelimiter;
}

std::string DefaultFolder(const std::string& appDir, bool portable,
                          const std::string& productSubPath) {
  if (portable || !KV_OSIsVistaOrLater()) return appDir;
  return DocumentsLocation(productSubPath);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// True for a value that ends in a placeholder, such as "%MYDOCUMENTS%", but not for
// "%MYDOCUMENTS%/Notes", which already names a folder of its own. The program folder's
// placeholders are exempt, so the product's sub-path is not added there.
bool IsBaseFolderValue(const std::string& raw_value) {
  return !raw_value.empty() && raw_value.back() == '%' && !Contains(raw_value, "%EXEDIR%") &&
         !Contains(raw_value, "%APPDIR%");
}

}  // namespace

namespace util {

std::string FolderOfConfigDirValue(const std::string& raw_value, const std::string& appDir) {
  std::string folder = raw_value;
  // Stored text may still use the Windows delimiter.
  std::replace(folder.begin(), folder.end(), util::kForeignPathDelimiter, util::kPathDelimiter);
  // "%APPDIR%" names the given program folder, which the expansion below does not know of.
  std::string app_dir_without_delimiter = appDir;
  // The text after the placeholder usually brings its own delimiter, as in "%APPDIR%/data".
  KV_RemoveTrailingSlash(app_dir_without_delimiter);
  util::ReplaceFolderPlaceholder(folder, "%APPDIR%", app_dir_without_delimiter);
  if (Contains(folder, "%")) folder = KV_ExpandAllPlaceholders(folder);
  if (folder == ".") {
    folder = appDir;
  } else if (folder.compare(0, 2, "./") == 0) {
    // With the program folder "/opt/q/", "./data" becomes "/opt/q/data"; appDir must end with the
    // delimiter for this.
    folder = appDir + folder.substr(2);
  }
  // A variable's value may bring "%APPDIR%" that the scan of special placeholders left, as it
  // stops at the first placeholder it does not know.
  KV_ReplaceAll(folder, "%EXEDIR%", appDir, false);
  KV_ReplaceAll(folder, "%APPDIR%", appDir, false);
  // A text in UNC or drive form is never put under the program folder.
  if (KV_ShouldSkipFileCheck(folder.c_str()) && !KV_IsUncPath(folder.c_str()) &&
      !KV_BeginsWithDrive(folder)) {
    folder = appDir + folder;
  }
  return folder;
}

}  // namespace util

bool KV_GetConfigDirectory(std::string appDir, std::string& configDir, bool create,
                           const std::string& productName, const std::string& productSubPath,
                           bool& portable) {
  if (appDir.empty()) appDir = KV_GetAppDirectory(nullptr);
  KV_AddTrailingBackslash(appDir);

  portable = false;
  std::string choice_file = appDir + kChoiceFileName;
  if (!KV_FileExists(choice_file.c_str())) choice_file = appDir + kDefaultChoiceFileName;

  std::string value;
  // Only these two spellings turn the key off; "False" or "0" still makes the run portable.
  if (KV_ReadKeyValueFromFile(choice_file, "PORTABLE", value) && value != "false" &&
      value != "FALSE") {
    portable = true;
  }

  // Kept apart from folder because it is needed again if the chosen folder cannot be made.
  const std::string default_folder = DefaultFolder(appDir, portable, productSubPath);
  std::string folder = default_folder;

  if (KV_ReadKeyValueFromFile(choice_file, "CONFIGDIR", value)) {
    std::string named = util::FolderOfConfigDirValue(value, appDir);
    if (!named.empty()) {
      folder = named;
      KV_AddTrailingBackslash(folder);
    }
    // The rule looks at the value as written, since after expansion the placeholder is gone. A
    // folder whose path already holds the product name gets no second sub-path.
    if (IsBaseFolderValue(value) && !productName.empty() && !Contains(folder, productName)) {
      folder += productSubPath + util::kPathDelimiter;
    }
  }

  if (create && !folder.empty() && !KV_FolderExists(folder.c_str())) {
    KV_CreateFolderPath(folder);
    if (!KV_FolderExists(folder.c_str())) folder = default_folder;
  }

  KV_AddTrailingBackslash(folder);
  configDir = folder;
  if (!configDir.empty() && KV_IsFolderWritable(configDir)) return true;

  configDir = DocumentsLocation(productSubPath);
  return !configDir.empty() && KV_IsFolderWritable(configDir);
}
