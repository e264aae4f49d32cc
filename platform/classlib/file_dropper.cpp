/*
 * Turns a list of dropped names into OnDrop calls. Drop sends each name to Add, which reports it
 * or hands a folder to AddFolder, and AddFolder calls itself for subfolders when the whole tree is
 * wanted.
 */
#include "platform/classlib/file_dropper.h"

#include "platform/os/files.h"
#include "platform/os/find_files.h"
#include "platform/os/file_mask.h"

namespace classlib {
namespace {

constexpr std::size_t kMaxDroppedName = 255;

bool IsFolder(const std::string& path) { return os::IsDirectory(path); }

std::string Join(const std::string& folder, const std::string& name) {
  return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

void TFileDropper::Drop(const std::vector<std::string>& names) {
  if (DropSite == nullptr) return;
  MultiDropTotal = names.size();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Everything found inside a dropped folder shares that folder's index: five files from the
    // second of two names all report index 1 of total 2.
    MultiDropIndex = i;
    Add(names[i].substr(0, kMaxDroppedName));
  }
}

void TFileDropper::Report(const std::string& name) {
  if (OnDrop) OnDrop(*this, name);
}

void TFileDropper::Add(const std::string& name) {
  if (!IsFolder(name) && !OnlyDirs) {
    Report(name);
    return;
  }
  if (!AllowDir) return;
  if (RecurseAllSubFolders || RecurseOneSubFolder) {
    // With OnlyLeafs the report waits for AddFolder, which must list the entries first.
    if (OnlyDirs && !OnlyLeafs) Report(name);
    AddFolder(name);
  } else {
    Report(name);
  }
}

void TFileDropper::AddFolder(const std::string& folder) {
  const std::vector<os::FindData> entries = os::FindFiles(folder, "*");
  bool has_subfolders = false;
  for (const os::FindData& entry : entries) {
    // Skipping names that start with a dot also keeps "." and ".." from recursing endlessly.
    if (entry.is_directory && !entry.name.starts_with(".")) has_subfolders = true;
  }
  if (OnlyLeafs && !has_subfolders && OnlyDirs) Report(folder);
  // With OnlyLeafs, files beside a subfolder are left out: for a/x and a/b/y only a/b/y is
  // reported.
  const bool report_files = !OnlyDirs && !(OnlyLeafs && has_subfolders);
  if (report_files) {
    const std::string mask = FileMaskText.empty() ? "*.*" : FileMaskText;
    for (const os::FindData& entry : entries) {
      if (entry.is_directory || entry.name.starts_with(".")) continue;
      if (os::MatchesFileMask(entry.name, mask)) Report(Join(folder, entry.name));
    }
  }
  if (!RecurseAllSubFolders) return;
  for (const os::FindData& entry : entries) {
    if (!entry.is_directory || entry.name.starts_with(".")) continue;
    const std::string sub = Join(folder, entry.name);
    if (OnlyDirs && !OnlyLeafs) Report(sub);
    AddFolder(sub);
  }
}

}  // namespace classlib
