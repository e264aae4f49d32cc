#include "update/redirect_file.h"

#include "platform/os/file_replace.h"
#include "platform/os/files.h"
#include "util/kv_folder_ops.h"
#include "util/kv_placeholders.h"
#include "util/kv_trailing_delimiter.h"

namespace update {

bool WriteUpdateRedirectFileIn(const std::string& root, const std::string& program_name,
                               std::string folder) {
  KV_RemoveTrailingSlash(folder);
  const std::string target_folder = root + "RedirectFiles/";
  if (!KV_CreateFolderPath(target_folder)) return false;
  return os::ReplaceFileContents(target_folder + program_name + ".fhupdateredirect",
                                 os::ToNativePath(folder));
}

}  // namespace update

bool KV_WriteUpdateRedirectFile(const std::string& program_name, const std::string& folder) {
  std::string root = "%COMMONAPPDATA%/Fernhollow/FhUpdater/";
  KV_LaunchFileReplaceEnvVars(root);
  return update::WriteUpdateRedirectFileIn(root, program_name, folder);
}
