#include "platform/desktop/program_icons.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <cstdlib>

namespace desktop {
namespace {

// Desktop entries are small; a larger file is no entry of ours to read.
constexpr std::uintmax_t kMaxEntryBytes = 64 * 1024;
// A window's icon side beyond this is no icon (it bounds the arithmetic, too).
constexpr std::uint64_t kMaxIconSide = 4096;

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program word of an Exec value: the first word (a quoted one whole), past an "env" and
// its NAME=value words.
std::string ExecProgram(const std::string& exec) {
  std::size_t at = 0;
  for (;;) {
    while (at < exec.size() && exec[at] == ' ') ++at;
    if (at >= exec.size()) return {};
    std::string word;
    if (exec[at] == '"') {
      const std::size_t end = exec.find('"', at + 1);
      word = exec.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
      at = end == std::string::npos ? exec.size() : end + 1;
    } else {
      const std::size_t end = exec.find(' ', at);
      word = exec.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? exec.size() : end;
    }
    if (word == "env" || (word.find('=') != std::string::npos && word.front() != '/')) continue;
    return word;
  }
}

bool NamesProgram(const std::string& word, const std::string& program_path) {
  if (word.empty()) return false;
  if (word.front() == '/') return word == program_path;
  return word == FileNameOf(program_path);
}

// The Icon value of the entry when its TryExec or Exec names the program.
std::string IconOfEntry(const std::filesystem::path& file, const std::string& program_path) {
  std::error_code error;
  if (std::filesystem::file_size(file, error) > kMaxEntryBytes || error) return {};
  std::ifstream in(file);
  std::string line;
  bool in_main_group = false;
  bool names_program = false;
  std::string icon;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("[")) {
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_main_group) continue;
    if (line.starts_with("Icon=")) {
      icon = line.substr(5);
    } else if (line.starts_with("Exec=")) {
      names_program = names_program || NamesProgram(ExecProgram(line.substr(5)), program_path);
    } else if (line.starts_with("TryExec=")) {
      names_program = names_program || NamesProgram(line.substr(8), program_path);
    }
  }
  return names_program ? icon : std::string();
}

}  // namespace

std::string DesktopEntryIconName(const std::string& program_path,
                                 const std::vector<std::string>& data_folders) {
  if (program_path.empty()) return {};
  for (const std::string& folder : data_folders) {
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(folder + "/applications", error), end;
         !error && it != end; it.increment(error)) {
      if (it->path().extension() == ".desktop") entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
      std::string icon = IconOfEntry(entry, program_path);
      if (!icon.empty()) return icon;
    }
  }
  return {};
}

IconPicture PickNetWmIcon(const std::vector<std::uint64_t>& items, std::int32_t pixels) {
  IconPicture picture;
  if (pixels <= 0) return picture;
  struct Entry {
    std::uint64_t width, height;
    std::size_t first;  // the item of its first pixel
  };
  std::vector<Entry> entries;
  for (std::size_t at = 0; at + 2 <= items.size();) {
    const std::uint64_t width = items[at];
    const std::uint64_t height = items[at + 1];
    if (width == 0 || height == 0 || width > kMaxIconSide || height > kMaxIconSide ||
        width * height > items.size() - at - 2) {
      break;
    }
    entries.push_back({width, height, at + 2});
    at += 2 + static_cast<std::size_t>(width * height);
  }
  if (entries.empty()) return picture;
  const auto side = static_cast<std::uint64_t>(pixels);
  const Entry* chosen = nullptr;
  for (const Entry& entry : entries) {
    const bool large_enough = std::min(entry.width, entry.height) >= side;
    if (chosen == nullptr) {
      chosen = &entry;
      continue;
    }
    const bool chosen_large = std::min(chosen->width, chosen->height) >= side;
    const std::uint64_t area = entry.width * entry.height;
    const std::uint64_t chosen_area = chosen->width * chosen->height;
    if (large_enough ? (!chosen_large || area < chosen_area) : (!chosen_large && area > chosen_area)) {
      chosen = &entry;
    }
  }
  // The longer side fills the square.
  const std::uint64_t longer = std::max(chosen->width, chosen->height);
  const std::uint64_t drawn_width = std::max<std::uint64_t>(1, chosen->width * side / longer);
  const std::uint64_t drawn_height = std::max<std::uint64_t>(1, chosen->height * side / longer);
  const std::uint64_t left = (side - drawn_width) / 2;
  const std::uint64_t top = (side - drawn_height) / 2;
  picture.pixels = pixels;
  picture.rgba.assign(static_cast<std::size_t>(side * side * 4), 0);
  for (std::uint64_t y = 0; y < drawn_height; ++y) {
    for (std::uint64_t x = 0; x < drawn_width; ++x) {
      const std::uint64_t from_x = x * chosen->width / drawn_width;
      const std::uint64_t from_y = y * chosen->height / drawn_height;
      const std::uint64_t argb = items[chosen->first + static_cast<std::size_t>(from_y * chosen->width + from_x)];
      const auto at = static_cast<std::size_t>(((top + y) * side + left + x) * 4);
      picture.rgba[at] = static_cast<std::uint8_t>(argb >> 16);
      picture.rgba[at + 1] = static_cast<std::uint8_t>(argb >> 8);
      picture.rgba[at + 2] = static_cast<std::uint8_t>(argb);
      picture.rgba[at + 3] = static_cast<std::uint8_t>(argb >> 24);
    }
  }
  return picture;
}

std::vector<std::string> DesktopDataFolders() {
  std::vector<std::string> folders;
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value == nullptr ? "" : value);
  };
  if (const std::string home_data = variable("XDG_DATA_HOME"); !home_data.empty()) {
    folders.push_back(home_data);
  } else if (const std::string home = variable("HOME"); !home.empty()) {
    folders.push_back(home + "/.local/share");
  }
  std::string dirs = variable("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
    if (colon > at) folders.push_back(dirs.substr(at, colon - at));
    at = colon + 1;
  }
  return folders;
}

}  // namespace desktop
