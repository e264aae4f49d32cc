#include "util/kv_config_seeding.h"

#include "platform/os/files.h"
#include "util/kv_app_folder.h"
#include "util/kv_existence.h"
#include "util/kv_folder_ops.h"
#include "util/kv_paths.h"
#include "util/kv_trailing_delimiter.h"
#include "util/path_delimiter.h"

bool KV_CopyFileToConfigDirIfMissing(std::string sourceDir, const std::string& fileName,
                                     std::string configDir, bool createFolder) {
  if (sourceDir.empty()) sourceDir = KV_GetAppDirectory(nullptr);
  KV_AddTrailingBackslash(sourceDir);
  const std::string source = sourceDir + fileName;
  if (!KV_FileExists(source.c_str())) return true;

  KV_AddTrailingBackslash(configDir);
  if (configDir == sourceDir) return true;
  if (!KV_FolderExists(configDir.c_str())) {
    if (createFolder) KV_CreateFolderPath(configDir);
    if (!KV_FolderExists(configDir.c_str())) return false;
  }
  const std::string dest = configDir + fileName;
  if (!KV_FileExists(dest.c_str())) KV_CopyFile(source, dest);
  return true;
}

bool KV_EnsureConfigSubFolder(const std::string& subName, std::string baseDir,
                              std::string seedBaseDir) {
  const std::string target = util::JoinPath(baseDir, subName);
  if (KV_FolderExists(target.c_str())) return true;
  KV_CreateFolderPath(target);
  if (!KV_FolderExists(target.c_str())) return false;
  if (!seedBaseDir.empty()) {
    const std::string seed = util::JoinPath(seedBaseDir, subName);
    if (KV_FolderExists(seed.c_str())) KV_CopyFolderContents(seed, target);
  }
  return true;
}

void KV_CopyFolderContents(const std::string& sourceDir, const std::string& destDir) {
  const auto entries = os::ListDirectory(sourceDir);
  if (!entries) return;
  for (const auto& entry : *entries) {
    const std::string source = util::JoinPath(sourceDir, entry.name);
    const std::string dest = util::JoinPath(destDir, entry.name);
    if (entry.is_directory) {
      KV_EnsureConfigSubFolder("", dest, source);
    } else if (!KV_FileExists(dest.c_str())) {
      KV_CopyFile(source, dest);
    }
  }
}

bool KV_DeleteVirtualStoreCopy(const std::string& /*path*/) { return false; }
