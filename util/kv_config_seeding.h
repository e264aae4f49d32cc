// Filling a configuration folder from the copies that ship in the program folder: single settings
// files and whole sub-folders, each only where the configuration folder lacks it.
#pragma once

#include <string>
#include <vector>

namespace util {

// One seeding of one configuration folder. It never copies the configuration folder (or the
// folder being filled) into itself, also when that folder lies inside a seed folder, and notes
// each copy that failed. A copy is whole under a temporary name before it takes its own, so a
// failed one (a full disk) leaves no target and is tried again on the next start.
class ConfigSeeding {
 public:
  explicit ConfigSeeding(std::string configDir);

  // As KV_CopyFileToConfigDirIfMissing into this configuration folder.
  bool CopyFileIfMissing(std::string sourceDir, const std::string& fileName, bool createFolder);
  // As KV_EnsureConfigSubFolder.
  bool EnsureSubFolder(const std::string& subName, const std::string& baseDir,
                       const std::string& seedBaseDir);
  // As KV_CopyFolderContents.
  void CopyFolderContents(const std::string& sourceDir, const std::string& destDir);

  // One line per failed copy, naming both files and the reason, for the operations log.
  const std::vector<std::string>& FailedCopies() const { return failed_copies_; }

 private:
  void CopyFile(const std::string& source, const std::string& dest);
  void CopyFolderInto(const std::string& sourceDir, const std::string& destDir,
                      const std::string& filled);
  bool EnsureFolderSeeded(const std::string& target, const std::string& seed,
                          const std::string& filled);
  bool IsConfigFolder(const std::string& folder) const;

  std::string config_dir_;
  std::vector<std::string> failed_copies_;
};

}  // namespace util

// Copies sourceDir/fileName into configDir unless configDir already holds it, or is sourceDir
// itself (a portable run). An empty sourceDir means the program folder. False only when configDir
// is missing and could not be made (createFolder allows making it).
bool KV_CopyFileToConfigDirIfMissing(std::string sourceDir, const std::string& fileName,
                                     std::string configDir, bool createFolder);

// Makes baseDir/subName when it is missing and then seeds it from seedBaseDir/subName (when
// seedBaseDir is not empty and that folder exists). An existing sub-folder is left as it is, so
// files the user deleted from it are not brought back. False when it could not be made.
bool KV_EnsureConfigSubFolder(const std::string& subName, std::string baseDir,
                              std::string seedBaseDir);

// Copies the files of sourceDir that destDir lacks, and makes and seeds each of its sub-folders
// that destDir lacks, recursively. Files already present are never overwritten; a copy that fails
// is passed over. The copy never descends into destDir itself (which may lie inside sourceDir),
// and links to folders are left out, never followed; a link to a file brings the file's contents.
void KV_CopyFolderContents(const std::string& sourceDir, const std::string& destDir);

// Deletes the per-user virtualised twin of a file under the program-files folder. This platform
// keeps no such twins: always false.
bool KV_DeleteVirtualStoreCopy(const std::string& path);
