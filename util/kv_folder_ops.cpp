#include "util/kv_folder_ops.h"

#include <cerrno>

#include "platform/os/empty_file.h"
#include "platform/os/files.h"
#include "util/kv_existence.h"
#include "util/path_delimiter.h"

namespace {

constexpr char kProbeFileName[] = "testing_configdir_writability.dat";

}  // namespace

bool KV_CreateFolderPath(const std::string& path) {
  // No level of a foreign path exists here, and making one would make a local folder instead.
  if (KV_IsUncPath(path.c_str()) || KV_BeginsWithDrive(path)) return false;
  // A path from the file system: split at '/' only and nothing trimmed, so names with blanks
  // at either end or with double quotes are made as they are.
  std::size_t level_start = !path.empty() && path[0] == util::kPathDelimiter ? 1 : 0;
  while (level_start < path.size()) {
    std::size_t level_end = path.find(util::kPathDelimiter, level_start);
    if (level_end == std::string::npos) level_end = path.size();
    if (level_end == level_start) return true;
    const std::string built = path.substr(0, level_end) + util::kPathDelimiter;
    if (!KV_FolderExists(built.c_str()) && !os::CreateDirectory(built)) return false;
    level_start = level_end + 1;
  }
  return true;
}

bool KV_IsFolderWritable(const std::string& folder) {
  std::string probe = folder;
  if (!probe.empty() && !util::IsPathDelimiter(probe.back())) probe += util::kPathDelimiter;
  probe += kProbeFileName;
  // Created exclusively: a file or link already under the name is removed, never truncated
  // through.
  if (!os::CreateEmptyFile(probe, os::IfFileExists::kFail)) {
    if (errno != EEXIST || !KV_DeleteFile(probe) ||
        !os::CreateEmptyFile(probe, os::IfFileExists::kFail)) {
      return false;
    }
  }
  KV_DeleteFile(probe);
  return true;
}

bool KV_CopyFile(const std::string& source, const std::string& dest) {
  return os::CopyFile(source, dest, /*fail_if_exists=*/false);
}

bool KV_DeleteFile(const std::string& path) { return os::DeleteFile(path); }
