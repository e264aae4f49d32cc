/*
 * Holds a restore's files in a folder of their own and swaps them with the live ones. The
 * constructor empties the folder, the caller fills it through Folder(), HoldsTable tells what
 * arrived, and PutInPlace does the exchange. The replaced live files wait in a subfolder, so the
 * destructor removes them together with the rest.
 */
#include "clipstore/restore_staging.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "clipstore/table_file_extensions.h"
#include "platform/os/files.h"

namespace clipstore {
namespace {

namespace fs = std::filesystem;

constexpr char kStagingFolderName[] = "RestoreStaging";
constexpr char kAsideFolderName[] = "Previous";

// The engine compares file names folding ASCII letters only.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return fold(x) == fold(y);
  });
}

// Paths here are program text (Windows-1252 with escapes); the file system takes UTF-8 names.
fs::path Native(const std::string& path) { return os::ToNativePath(path); }

}  // namespace

RestoreStaging::RestoreStaging(const std::string& database_folder)
    : database_folder_(database_folder),
      folder_(database_folder + kStagingFolderName + "/") {
  // These overloads throw, so no object exists unless its folder could be cleared and made.
  fs::remove_all(Native(folder_));
  fs::create_directories(Native(folder_));
}

RestoreStaging::~RestoreStaging() {
  std::error_code ignored;
  fs::remove_all(Native(folder_), ignored);
}

bool RestoreStaging::HoldsTable(const std::string& table_name) const {
  // Relies on the first entry of kTableFileExtensions being the data file's.
  return !FindStaged(table_name + kTableFileExtensions[0]).empty();
}

std::string RestoreStaging::FindStaged(const std::string& file_name) const {
  for (const fs::directory_entry& entry : fs::directory_iterator(Native(folder_))) {
    const std::string name = os::FromNativePath(entry.path().filename().string());
    // The test for a regular file leaves out the subfolder of replaced files. The name is returned
    // as it is spelled on disk, so the path can be opened as it stands.
    if (entry.is_regular_file() && SameNameIgnoringCase(name, file_name)) return folder_ + name;
  }
  return {};
}

void RestoreStaging::PutInPlace(const std::vector<std::string>& table_names) {
  const std::string aside = folder_ + kAsideFolderName + "/";
  fs::create_directories(Native(aside));
  // The moves made so far, from and to, undone in reverse when a later one fails.
  std::vector<std::pair<std::string, std::string>> moved;
  const auto move = [&moved](const std::string& from, const std::string& to) {
    // Recorded only after the rename succeeded, so the undo never touches a move that did not
    // happen.
    fs::rename(Native(from), Native(to));
    moved.emplace_back(from, to);
  };
  try {
    // All live files of all tables leave before the first staged one enters, so no staged file
    // meets a live one at its target.
    for (const std::string& table : table_names) {
      for (const char* extension : kTableFileExtensions) {
        const std::string live = database_folder_ + table + extension;
        if (fs::exists(Native(live))) move(live, aside + table + extension);
      }
    }
    for (const std::string& table : table_names) {
      for (const char* extension : kTableFileExtensions) {
        const std::string staged = FindStaged(table + extension);
        // The target is built from the table's name, so a staged "CLIPS.DAT" takes on the live
        // spelling.
        if (!staged.empty()) move(staged, database_folder_ + table + extension);
      }
    }
  } catch (const fs::filesystem_error&) {
    // Going backwards, staged files leave the live names before the old files return to them. A
    // failing step is passed over so that the others are still undone.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      std::error_code ignored;
      fs::rename(Native(it->second), Native(it->first), ignored);
    }
    throw;
  }
}

}  // namespace clipstore
