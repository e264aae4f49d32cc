#include "user_folders.h"

#include <cstdio>
#include <optional>
#include <sstream>
#include <string_view>

#include "c_file.h"
#include "environment.h"
#include "files.h"
#include "user_account.h"

namespace os {
namespace {

// user-dirs.dirs is a few lines; anything longer is not that file.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An XDG variable counts only when it holds an absolute path.
std::optional<std::string> AbsoluteVariable(const char* name) {
  auto value = GetEnvironmentVariable(name);
  if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
  return WithoutTrailingSlashes(*value);
}

// A path below a folder that has no trailing '/' (the root is "/"); `rest` begins with '/' or
// is empty. Joined without doubling the delimiter: "//x" would be a network name.
std::string Below(const std::string& folder, std::string_view rest) {
  if (folder == "/" && !rest.empty()) return std::string(rest);
  return folder + std::string(rest);
}

// The home folder of the user database's entry for this user; empty when there is none.
std::string UserDatabaseHome() {
  const std::optional<UserAccount> account = CurrentUserAccount();
  return account ? account->home : std::string();
}

// HOME, or the user database's home when HOME is unset or empty (as under some service
// managers), so that home-based folders never turn relative to the current folder.
std::string Home() {
  auto home = GetEnvironmentVariable("HOME");
  if (!home || home->empty()) home = UserDatabaseHome();
  return WithoutTrailingSlashes(*home);
}

std::string UnderHome(std::string_view rest) {
  const std::string home = Home();
  return home.empty() ? std::string() : Below(home, rest);
}

std::string ConfigHome() {
  if (auto config = AbsoluteVariable("XDG_CONFIG_HOME")) return *config;
  return UnderHome("/.config");
}

std::string ReadUserDirsFile() {
  const std::string config = ConfigHome();
  if (config.empty()) return {};
  const CFile in = OpenCFile(config + "/user-dirs.dirs", "rb");
  if (!in) return {};
  std::string text(kMaxUserDirsBytes, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), in.get()));
  return text;
}

std::string UserDir(const std::string& name, std::string_view fallback_under_home) {
  const std::string home = Home();
  std::string folder = UserDirsEntry(ReadUserDirsFile(), name, home);
  if (!folder.empty()) return folder;
  return home.empty() ? std::string() : Below(home, fallback_under_home);
}

void SkipBlanks(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
}

// One line: XDG_<name>_DIR="$HOME/..." or XDG_<name>_DIR="/...", backslash
// escaping the next character inside the quotes.
std::optional<std::string> ParseLine(std::string_view line, const std::string& key,
                                     const std::string& home) {
  std::size_t pos = 0;
  SkipBlanks(line, pos);
  if (line.substr(pos, key.size()) != key) return std::nullopt;
  pos += key.size();
  SkipBlanks(line, pos);
  if (pos >= line.size() || line[pos] != '=') return std::nullopt;
  ++pos;
  SkipBlanks(line, pos);
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  ++pos;

  bool under_home = false;
  constexpr std::string_view kHome = "$HOME";
  if (line.substr(pos, kHome.size()) == kHome &&
      (pos + kHome.size() < line.size() &&
       (line[pos + kHome.size()] == '/' || line[pos + kHome.size()] == '"'))) {
    if (home.empty()) return std::nullopt;
    under_home = true;
    pos += kHome.size();
  } else if (pos >= line.size() || line[pos] != '/') {
    return std::nullopt;
  }

  std::string native_rest;
  for (; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      const std::string rest = FromNativePath(native_rest);
      return WithoutTrailingSlashes(under_home ? Below(home, rest) : rest);
    }
    if (c == '\\' && pos + 1 < line.size()) ++pos;
    native_rest += line[pos];
  }
  return std::nullopt;  // no closing quote
}

}  // namespace

std::string UserDirsEntry(const std::string& user_dirs_text, const std::string& name,
                          const std::string& home) {
  const std::string key = "XDG_" + name + "_DIR";
  std::string found;
  std::istringstream lines(user_dirs_text);
  for (std::string line; std::getline(lines, line);) {
    if (auto folder = ParseLine(line, key, home)) found = std::move(*folder);
  }
  return found;
}

std::string UserFolderPath(UserFolder folder) {
  switch (folder) {
    case UserFolder::kDocuments:
      return UserDir("DOCUMENTS", "/Documents");
    case UserFolder::kPictures:
      return UserDir("PICTURES", "/Pictures");
    case UserFolder::kApplicationData:
      return ConfigHome();
    case UserFolder::kLocalApplicationData:
      if (auto data = AbsoluteVariable("XDG_DATA_HOME")) return *data;
      return UnderHome("/.local/share");
    case UserFolder::kCommonApplicationData:
      return "/etc/xdg";
    case UserFolder::kProfile:
      return Home();
    case UserFolder::kTemporary:
      if (auto temp = AbsoluteVariable("TMPDIR")) return *temp;
      return "/tmp";
  }
  return {};
}

}  // namespace os
