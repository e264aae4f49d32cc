/*
 * Copies shipped files and folders into the configuration folder, adding only what is missing.
 * CopyFolderInto and EnsureFolderSeeded call each other to walk a seed tree, and both pass along
 * the outermost folder being filled so that the walk can recognise it at any depth. Every copy
 * goes through CopyFile, which records a failure and lets the seeding go on. The boolean results
 * therefore speak of folders, not of copied files.
 */
#include "util/kv_config_seeding.h"

#include <cerrno>
#include <cstring>

#include "platform/os/files.h"
#include "util/kv_app_folder.h"
#include "util/kv_existence.h"
#include "util/kv_folder_ops.h"
#include "util/kv_paths.h"
#include "util/kv_trailing_delimiter.h"
#include "util/path_delimiter.h"

namespace util {

ConfigSeeding::ConfigSeeding(std::string configDir) : config_dir_(std::move(configDir)) {}

bool ConfigSeeding::IsConfigFolder(const std::string& folder) const {
  // With no configuration folder set, no folder counts as it.
  return !config_dir_.empty() && os::IsSameFile(folder, config_dir_);
}

void ConfigSeeding::CopyFile(const std::string& source, const std::string& dest) {
  if (KV_CopyFile(source, dest)) return;
  // The reason comes from errno, so no other call may be put between the failed copy and this
  // line.
  failed_copies_.push_back("Could not copy \"" + source + "\" to \"" + dest +
                           "\": " + std::strerror(errno));
}

bool ConfigSeeding::CopyFileIfMissing(std::string sourceDir, const std::string& fileName,
                                      bool createFolder) {
  if (sourceDir.empty()) sourceDir = KV_GetAppDirectory(nullptr);
  KV_AddTrailingBackslash(sourceDir);
  const std::string source = sourceDir + fileName;
  // A file that is not shipped leaves nothing to do, which counts as success.
  if (!KV_FileExists(source.c_str())) return true;

  std::string configDir = config_dir_;
  KV_AddTrailingBackslash(configDir);
  // This compares text, which is why both folders were given a trailing delimiter first.
  if (configDir == sourceDir) return true;
  if (!KV_FolderExists(configDir.c_str())) {
    if (createFolder) KV_CreateFolderPath(configDir);
    if (!KV_FolderExists(configDir.c_str())) return false;
  }
  const std::string dest = configDir + fileName;
  // A failed copy still gives true here; it shows only in FailedCopies.
  if (!KV_FileExists(dest.c_str())) CopyFile(source, dest);
  return true;
}

// `filled` is the folder the outermost seeding fills: the copy never descends into it, nor into
// the configuration folder, either of which may lie inside the seed.
bool ConfigSeeding::EnsureFolderSeeded(const std::string& target, const std::string& seed,
                                       const std::string& filled) {
  if (KV_FolderExists(target.c_str())) return true;
  // The target is made before the seed is listed, so a target that lies inside the seed already
  // exists when the walk meets it. With seed "/app/Files" and target "/app/Files/user/Files", the
  // walk enters "user" and stops at the "Files" within it.
  KV_CreateFolderPath(target);
  if (!KV_FolderExists(target.c_str())) return false;
  // A seed that is the configuration folder itself holds nothing but the configuration.
  if (!seed.empty() && KV_FolderExists(seed.c_str()) && !IsConfigFolder(seed)) {
    CopyFolderInto(seed, target, filled);
  }
  return true;
}

bool ConfigSeeding::EnsureSubFolder(const std::string& subName, const std::string& baseDir,
                                    const std::string& seedBaseDir) {
  const std::string target = JoinPath(baseDir, subName);
  // An empty seed base means that the sub-folder is made but left empty.
  const std::string seed = seedBaseDir.empty() ? std::string() : JoinPath(seedBaseDir, subName);
  return EnsureFolderSeeded(target, seed, target);
}

void ConfigSeeding::CopyFolderContents(const std::string& sourceDir, const std::string& destDir) {
  CopyFolderInto(sourceDir, destDir, destDir);
}

void ConfigSeeding::CopyFolderInto(const std::string& sourceDir, const std::string& destDir,
                                   const std::string& filled) {
  const auto entries = os::ListDirectory(sourceDir);
  // A folder that cannot be listed is passed over and adds no line to the failures.
  if (!entries) return;
  for (const auto& entry : *entries) {
    const std::string source = JoinPath(sourceDir, entry.name);
    const std::string dest = JoinPath(destDir, entry.name);
    if (entry.is_directory) {
      // A link to a folder is left out: followed, a link such as "up -> .." copies what
      // holds the seed, and copied as a link it would point elsewhere from its new place.
      if (entry.is_symlink || os::IsSameFile(source, filled) || IsConfigFolder(source)) continue;
      // A sub-folder that dest already has is left whole, even if it lacks files of the seed; only
      // files directly in sourceDir are checked one by one.
      EnsureFolderSeeded(dest, source, filled);
    } else if (!KV_FileExists(dest.c_str())) {
      CopyFile(source, dest);
    }
  }
}

}  // namespace util

bool KV_CopyFileToConfigDirIfMissing(std::string sourceDir, const std::string& fileName,
                                     std::string configDir, bool createFolder) {
  // The seeding object lives for this call alone and its list of failures goes with it; a caller
  // that wants the list keeps a ConfigSeeding of its own.
  return util::ConfigSeeding(std::move(configDir))
      .CopyFileIfMissing(std::move(sourceDir), fileName, createFolder);
}

bool KV_EnsureConfigSubFolder(const std::string& subName, std::string baseDir,
                              std::string seedBaseDir) {
  return util::ConfigSeeding(baseDir).EnsureSubFolder(subName, baseDir, seedBaseDir);
}

void KV_CopyFolderContents(const std::string& sourceDir, const std::string& destDir) {
  util::ConfigSeeding(destDir).CopyFolderContents(sourceDir, destDir);
}

bool KV_DeleteVirtualStoreCopy(const std::string& /*path*/) { return false; }
