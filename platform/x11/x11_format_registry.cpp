/*
 * Keeps two maps that mirror each other, name to id and id to name, and a file that holds the same
 * pairs. The constructor fills the maps from the file; RegisterFormat answers from them and saves
 * only when it adds a name. No entry is changed or removed once it is in the maps.
 */
#include "x11_format_registry.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/os/file_replace.h"

namespace x11 {

PersistentFormatRegistry::PersistentFormatRegistry(std::string path) : path_(std::move(path)) {
  std::ifstream file(path_, std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    // Four digits, the blank and one character of name: a shorter line cannot hold an entry.
    if (line.size() < 6 || line[4] != ' ') continue;
    unsigned id = 0;
    if (std::sscanf(line.c_str(), "%4x", &id) != 1) continue;
    const std::string name = line.substr(5, desktop::kMaxFormatNameLength);
    // The first line to claim an id or a name wins, which keeps the maps one to one.
    if (id < desktop::kFirstRegisteredFormat || id > desktop::kLastRegisteredFormat ||
        name.empty() || names_by_id_.count(id) != 0 || ids_by_name_.count(name) != 0) {
      continue;
    }
    ids_by_name_[name] = id;
    names_by_id_[id] = name;
  }
}

std::uint32_t PersistentFormatRegistry::RegisterFormat(const std::string& full_name) {
  // Cut to the length the constructor reads back, so a long name finds its entry again in the next
  // run.
  const std::string name = full_name.substr(0, desktop::kMaxFormatNameLength);
  // A line break would break the file's lines.
  if (name.empty() || name.find_first_of("\r\n") != std::string::npos) return 0;
  if (const auto found = ids_by_name_.find(name); found != ids_by_name_.end()) {
    return found->second;
  }
  std::uint32_t id = desktop::kFirstRegisteredFormat;
  // Counts on from the highest id and leaves gaps unfilled: after 1, 2 and 5 above the first id
  // comes 6.
  if (!names_by_id_.empty()) id = names_by_id_.rbegin()->first + 1;
  if (id > desktop::kLastRegisteredFormat) return 0;
  ids_by_name_[name] = id;
  names_by_id_[id] = name;
  Save();
  return id;
}

std::optional<std::string> PersistentFormatRegistry::RegisteredFormatName(
    std::uint32_t format_id) const {
  const auto found = names_by_id_.find(format_id);
  if (found == names_by_id_.end()) return std::nullopt;
  return found->second;
}

void PersistentFormatRegistry::Save() const {
  std::ostringstream text;
  for (const auto& [id, name] : names_by_id_) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X ", static_cast<unsigned>(id));
    text << hex << name << "\n";
  }
  // A file that cannot be written leaves the ids valid for this run.
  os::ReplaceFileContents(path_, text.str());
}

}  // namespace x11
