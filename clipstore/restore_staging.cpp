#include "clipstore/restore_staging.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace clipstore {
namespace {

namespace fs = std::filesystem;

constexpr char kStagingFolderName[] = "RestoreStaging";
constexpr char kAsideFolderName[] = "Previous";
// A table's data, index and BLOB files; a table without BLOB fields has no BLOB file.
constexpr const char* kTableFileExtensions[] = {".dat", ".idx", ".blb"};

// The engine compares file names folding ASCII letters only.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return fold(x) == fold(y);
  });
}

}  // namespace

RestoreStaging::RestoreStaging(const std::string& database_folder)
    : database_folder_(database_folder),
      folder_(database_folder + kStagingFolderName + "/") {
  fs::remove_all(folder_);
  fs::create_directories(folder_);
}

RestoreStaging::~RestoreStaging() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

bool RestoreStaging::HoldsTable(const std::string& table_name) const {
  return !FindStaged(table_name + kTableFileExtensions[0]).empty();
}

std::string RestoreStaging::FindStaged(const std::string& file_name) const {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
    if (entry.is_regular_file() && SameNameIgnoringCase(entry.path().filename().string(), file_name)) {
      return entry.path().string();
    }
  }
  return {};
}

void RestoreStaging::PutInPlace(const std::vector<std::string>& table_names) {
  const std::string aside = folder_ + kAsideFolderName + "/";
  fs::create_directories(aside);
  // The moves made so far, from and to, undone in reverse when a later one fails.
  std::vector<std::pair<std::string, std::string>> moved;
  const auto move = [&moved](const std::string& from, const std::string& to) {
    fs::rename(from, to);
    moved.emplace_back(from, to);
  };
  try {
    for (const std::string& table : table_names) {
      for (const char* extension : kTableFileExtensions) {
        const std::string live = database_folder_ + table + extension;
        if (fs::exists(live)) move(live, aside + table + extension);
      }
    }
    for (const std::string& table : table_names) {
      for (const char* extension : kTableFileExtensions) {
        const std::string staged = FindStaged(table + extension);
        if (!staged.empty()) move(staged, database_folder_ + table + extension);
      }
    }
  } catch (const fs::filesystem_error&) {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      std::error_code ignored;
      fs::rename(it->second, it->first, ignored);
    }
    throw;
  }
}

}  // namespace clipstore
