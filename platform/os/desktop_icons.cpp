#include "platform/os/desktop_icons.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>

#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "platform/os/user_folders.h"

namespace os {
namespace {

// An entry larger than this is no desktop entry worth reading.
constexpr std::size_t kMaxEntryBytes = 64 * 1024;

struct DesktopEntryFields {
  std::string exec_program;  // TryExec, else the first word of Exec
  std::string icon;
};

std::string_view TrimEntryBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The program of an Exec value: its first word (a double-quoted one without its quotes), past
// an "env" and its NAME=value words.
std::string FirstExecWord(std::string_view exec) {
  for (;;) {
    exec = TrimEntryBlanks(exec);
    if (exec.empty()) return {};
    std::string word;
    if (exec.front() == '"') {
      const std::size_t end = exec.find('"', 1);
      word = std::string(exec.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
      exec.remove_prefix(end == std::string_view::npos ? exec.size() : end + 1);
    } else {
      const std::size_t end = std::min(exec.find_first_of(" \t"), exec.size());
      word = std::string(exec.substr(0, end));
      exec.remove_prefix(end);
    }
    if (word == "env" || (word.find('=') != std::string::npos && word.front() != '/')) continue;
    return word;
  }
}

// The "Desktop Entry" group's program and icon; nothing for a file that is not an entry.
std::optional<DesktopEntryFields> ReadDesktopEntry(const std::string& file) {
  std::ifstream in(ToNativePath(file), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(kMaxEntryBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  DesktopEntryFields fields;
  std::string exec, try_exec;
  bool in_entry = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = TrimEntryBlanks(std::string_view(text).substr(at, end - at));
    at = end + 1;
    if (!line.empty() && line.front() == '[') {
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!in_entry || equals == std::string_view::npos) continue;
    const std::string_view key = TrimEntryBlanks(line.substr(0, equals));
    const std::string_view value = TrimEntryBlanks(line.substr(equals + 1));
    if (key == "Exec") exec = FirstExecWord(value);
    if (key == "TryExec") try_exec = std::string(value);
    if (key == "Icon") fields.icon = std::string(value);
  }
  fields.exec_program = try_exec.empty() ? exec : try_exec;
  if (fields.exec_program.empty() || fields.icon.empty()) return std::nullopt;
  return fields;
}

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EntryRuns(const DesktopEntryFields& entry, const std::string& path) {
  if (entry.exec_program.find('/') != std::string::npos) {
    return entry.exec_program == path || IsSameFile(entry.exec_program, path);
  }
  // A bare name is looked up on the PATH when run; the file's own name stands for it.
  return entry.exec_program == FileNameOf(path);
}

}  // namespace

std::vector<std::string> DesktopEntryFolders() { return DesktopEntryFolders(DesktopDataFolders()); }

std::vector<std::string> DesktopEntryFolders(std::vector<std::string> data_folders) {
  for (std::string& folder : data_folders) folder += "/applications";
  return data_folders;
}

std::vector<std::string> DesktopDataFolders() {
  std::vector<std::string> folders{UserFolderPath(UserFolder::kLocalApplicationData)};
  std::string data_dirs = GetEnvironmentVariable("XDG_DATA_DIRS").value_or("");
  if (data_dirs.empty()) data_dirs = "/usr/local/share:/usr/share";
  std::size_t at = 0;
  while (at <= data_dirs.size()) {
    std::size_t end = data_dirs.find(':', at);
    if (end == std::string::npos) end = data_dirs.size();
    std::string folder = data_dirs.substr(at, end - at);
    at = end + 1;
    // Relative entries are invalid by the base-directory rules.
    if (folder.empty() || folder.front() != '/') continue;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folders.push_back(folder);
  }
  return folders;
}

std::string DesktopEntryIconOf(const std::string& program_path,
                               const std::vector<std::string>& entry_folders) {
  if (program_path.empty()) return {};
  for (const std::string& folder : entry_folders) {
    std::optional<std::vector<DirectoryEntry>> entries = ListDirectory(folder);
    if (!entries) continue;
    // By name, so the same folder gives the same answer on every file system.
    std::sort(entries->begin(), entries->end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    for (const DirectoryEntry& entry : *entries) {
      if (entry.is_directory || !entry.name.ends_with(".desktop")) continue;
      const std::optional<DesktopEntryFields> fields = ReadDesktopEntry(folder + "/" + entry.name);
      if (fields && EntryRuns(*fields, program_path)) return fields->icon;
    }
  }
  return {};
}

std::string DesktopIconOf(const std::string& path, const std::vector<std::string>& entry_folders) {
  const std::optional<FileStatus> status = QueryFile(path);
  if (!status) return {};
  if (status->is_directory) return "folder";
  // A picture is its own icon, as an icon file is on Windows.
  for (const char* extension : {".png", ".svg", ".xpm", ".ico"}) {
    if (path.size() > 4 && path.ends_with(extension) && path.front() == '/') return path;
  }
  if (std::string icon = DesktopEntryIconOf(path, entry_folders); !icon.empty()) return icon;
  if (::access(ToNativePath(path).c_str(), X_OK) == 0) return "application-x-executable";
  return "text-x-generic";
}

}  // namespace os
