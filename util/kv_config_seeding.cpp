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

namespace {

// The folder a whole seeding fills. The copy never descends into it: a configuration folder
// inside a seed folder would otherwise be copied into itself without end.
struct SeedingTarget {
  std::string folder;
};

void CopyFolderContents(const std::string& sourceDir, const std::string& destDir,
                        const SeedingTarget& target);

bool EnsureSubFolder(const std::string& subName, const std::string& baseDir,
                     const std::string& seedBaseDir, const SeedingTarget* outer) {
  const std::string target = util::JoinPath(baseDir, subName);
  if (KV_FolderExists(target.c_str())) return true;
  KV_CreateFolderPath(target);
  if (!KV_FolderExists(target.c_str())) return false;
  if (!seedBaseDir.empty()) {
    const std::string seed = util::JoinPath(seedBaseDir, subName);
    if (KV_FolderExists(seed.c_str())) {
      CopyFolderContents(seed, target, outer != nullptr ? *outer : SeedingTarget{target});
    }
  }
  return true;
}

void CopyFolderContents(const std::string& sourceDir, const std::string& destDir,
                        const SeedingTarget& target) {
  const auto entries = os::ListDirectory(sourceDir);
  if (!entries) return;
  for (const auto& entry : *entries) {
    const std::string source = util::JoinPath(sourceDir, entry.name);
    const std::string dest = util::JoinPath(destDir, entry.name);
    if (entry.is_directory) {
      // A link to a folder is left out: followed, a link such as "up -> .." copies what
      // holds the seed, and copied as a link it would point elsewhere from its new place.
      if (entry.is_symlink || os::IsSameFile(source, target.folder)) continue;
      EnsureSubFolder("", dest, source, &target);
    } else if (!KV_FileExists(dest.c_str())) {
      KV_CopyFile(source, dest);
    }
  }
}

}  // namespace

bool KV_EnsureConfigSubFolder(const std::string& subName, std::string baseDir,
                              std::string seedBaseDir) {
  return EnsureSubFolder(subName, baseDir, seedBaseDir, nullptr);
}

void KV_CopyFolderContents(const std::string& sourceDir, const std::string& destDir) {
  CopyFolderContents(sourceDir, destDir, SeedingTarget{destDir});
}

bool KV_DeleteVirtualStoreCopy(const std::string& /*path*/) { return false; }
