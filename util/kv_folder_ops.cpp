#include "util/kv_folder_ops.h"

#include <cctype>
#include <cerrno>

#include "platform/os/empty_file.h"
#include "platform/os/files.h"
#include "util/kv_existence.h"
#include "util/kv_split.h"
#include "util/path_delimiter.h"

namespace {

constexpr char kProbeFileName[] = "testing_configdir_writability.dat";

bool BeginsWithDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

}  // namespace

bool KV_CreateFolderPath(const std::string& path) {
  std::string rest = path;
  std::string built;
  // No level of a foreign path exists here, and making one would make a local folder instead.
  if (KV_IsUncPath(path.c_str()) || BeginsWithDrive(path)) return false;
  if (!rest.empty() && rest[0] == util::kPathDelimiter) {
    built = rest.substr(0, 1);
    rest.erase(0, 1);
  }
  while (!rest.empty()) {
    std::string level;
    KV_SplitAtChar(rest, level, util::kPathDelimiter);
    if (level.empty()) return true;
    built += level;
    built += util::kPathDelimiter;
    if (!KV_FolderExists(built.c_str()) && !os::CreateDirectory(built)) return false;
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
