/*
 * Records the program's folder in a small file named after the program. The shared data folder is
 * chosen first, then the missing folders below it are made, and last the file's contents are
 * replaced.
 */
#include "update/redirect_file.h"

#include <unistd.h>

#include "platform/os/environment.h"
#include "platform/os/file_replace.h"
#include "platform/os/files.h"
#include "platform/os/user_folders.h"
#include "util/kv_folder_ops.h"
#include "util/kv_trailing_delimiter.h"

namespace update {
namespace {

constexpr const char* kDefaultDataDirs = "/usr/local/share:/usr/share";

bool IsWritableFolder(const std::string& folder) {
  // Making an entry in a folder takes both write and search permission, hence the two flags.
  return os::IsDirectory(folder) && access(os::ToNativePath(folder).c_str(), W_OK | X_OK) == 0;
}

}  // namespace

bool WriteUpdateRedirectFileIn(const std::string& root, const std::string& program_name,
                               std::string folder) {
  KV_RemoveTrailingSlash(folder);
  // Root is joined as it stands and must end in a delimiter: "/srv/up/" and "Editor" give
  // "/srv/up/RedirectFiles/Editor.fhupdateredirect".
  const std::string target_folder = root + "RedirectFiles/";
  if (!KV_CreateFolderPath(target_folder)) return false;
  return os::ReplaceFileContents(target_folder + program_name + ".fhupdateredirect",
                                 os::ToNativePath(folder));
}

std::string SharedApplicationDataFolder() {
  std::string dirs = os::GetEnvironmentVariable("XDG_DATA_DIRS").value_or("");
  // An empty value means the default, as the base-directory rules say.
  if (dirs.empty()) dirs = kDefaultDataDirs;
  std::size_t start = 0;
  // For "/a:/b" the entries start at 0 and 3; the last one ends at the text's length, 5, which
  // moves start to 6 and ends the loop. Empty entries are skipped.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string folder = dirs.substr(start, end - start);
    KV_RemoveTrailingSlash(folder);
    // Relative entries are invalid and skipped.
    if (!folder.empty() && folder[0] == '/' && IsWritableFolder(folder)) return folder;
    start = end + 1;
  }
  // Not tested for existence or write access here; the writer makes missing levels and reports
  // failure.
  return os::UserFolderPath(os::UserFolder::kLocalApplicationData);
}

}  // namespace update

bool KV_WriteUpdateRedirectFile(const std::string& program_name, const std::string& folder) {
  const std::string shared = update::SharedApplicationDataFolder();
  // An empty folder would turn the joined path into one at the file system's root.
  if (shared.empty()) return false;
  return update::WriteUpdateRedirectFileIn(shared + "/Fernhollow/FhUpdater/", program_name,
                                           folder);
}
