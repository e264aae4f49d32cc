/*
 * Expands percent-sign placeholders in several passes over one text: the system's own expansion,
 * two fixed environment variables, the folder table, and last the special tokens. The order
 * matters because the special pass stops at the first token it has no value for, so the
 * placeholders the earlier passes know must be gone by then. The earlier passes here search for
 * exact placeholder texts, while the special pass reads from one '%' to the next and starts over
 * after each replacement. Folder values and special values both merge the root with a delimiter
 * that follows.
 */
#include "util/kv_placeholders.h"

#include "platform/os/environment.h"
#include "platform/os/environment_expansion.h"
#include "util/kv_app_folder.h"
#include "util/kv_shell_folders.h"
#include "util/kv_text.h"
#include "util/kv_trailing_delimiter.h"
#include "util/path_delimiter.h"

namespace {

// Two percent signs and at least one character between them, so the variable name cut out below is
// never empty.
constexpr std::size_t kMinVariablePlaceholderLength = 3;
constexpr std::size_t kMaxVariablePlaceholderLength = 2023;
// Bounds the scan when a value names a placeholder again (or a token stands for itself).
constexpr int kMaxSpecialReplacements = 26;

// fallback_id is tried when folder_id gives no folder; -1 means there is no fallback.
struct ShellFolderPlaceholder {
  const char* placeholder;
  int folder_id;
  int fallback_id;
};

// Applied in this order; the upper-case spellings are older names of the same folders.
constexpr ShellFolderPlaceholder kShellFolderPlaceholders[] = {
    {"%SystemDirectory%", util::kCsidlSystem, -1},
    {"%MyDocuments%", util::kCsidlPersonal, -1},
    {"%MyPictures%", util::kCsidlMyPictures, -1},
    {"%ProgramFiles%", util::kCsidlProgramFiles, -1},
    {"%ProgramFilesX86%", util::kCsidlProgramFilesX86, -1},
    {"%StartMenu%", util::kCsidlStartMenu, -1},
    {"%Favorites%", util::kCsidlFavorites, -1},
    {"%MYDOCUMENTS%", util::kCsidlPersonal, -1},
    {"%MYPICTURES%", util::kCsidlMyPictures, -1},
    {"%APPDATA%", util::kCsidlAppData, util::kCsidlPersonal},
    {"%PROFILE%", util::kCsidlProfile, util::kCsidlPersonal},
    {"%COMMONAPPDATA%", util::kCsidlCommonAppData, util::kCsidlPersonal},
    {"%Drives%", util::kCsidlDrives, -1},
};

// The delimiter goes because the text after the token brings its own, as in "%APPDIR%/data".
std::string ProgramFolderWithoutDelimiter() {
  std::string folder = KV_GetAppDirectory(nullptr);
  KV_RemoveTrailingSlash(folder);
  return folder;
}

// The value of one special token (both '%' included); empty for a token that is not special.
std::string SpecialValue(const std::string& token, const std::string& programFolder) {
  if (token == "%APPDIR%") return programFolder;
  if (token == "%APPDRIVE%") {
    // A drive prefix such as "C:\"; folders here never have one, so the token stays.
    const std::string& folder = programFolder;
    // "C:\app" gives "C:\". An empty result ends the caller's scan, so special tokens further on
    // stay as well.
    return folder.size() >= 4 && folder[1] == ':' ? folder.substr(0, 3) : std::string();
  }
  if (token == "%COMPUTERNAME%") {
    // An unset variable gives the token itself. That counts as a value, so the caller finds the
    // same token again and again until its replacement limit ends the scan.
    return os::GetEnvironmentVariable("COMPUTERNAME").value_or(token);
  }
  const std::string env_prefix = "%ENV:";
  // At least one character must stand between the prefix and the closing '%': "%ENV:A%" has 7
  // characters and gives the name "A", while "%ENV:%" has 6 and is not special. An unset variable
  // gives its bare name.
  if (token.size() > env_prefix.size() + 1 &&
      token.compare(0, env_prefix.size(), env_prefix) == 0) {
    const std::string name = token.substr(env_prefix.size(), token.size() - env_prefix.size() - 1);
    return os::GetEnvironmentVariable(name).value_or(name);
  }
  return {};
}

}  // namespace

std::string KV_ExpandAllPlaceholders(std::string text) {
  if (text.find('%') == std::string::npos) return text;
  text = os::ExpandEnvironmentStrings(text);
  KV_LaunchFileReplaceEnvVars(text);
  return text;
}

void KV_LaunchFileReplaceEnvVars(std::string& text) {
  if (text.find('%') == std::string::npos) return;
  KV_ReplaceEnvVarPlaceholder(text, "%SystemRoot%");
  KV_ReplaceEnvVarPlaceholder(text, "%WinDir%");
  for (const auto& entry : kShellFolderPlaceholders) {
    KV_ReplaceShellFolderPlaceholder(text, entry.placeholder, entry.folder_id, entry.fallback_id);
  }
  // Must stay last: a folder placeholder still in the text would stop this scan before it reached
  // a special token behind it.
  KV_LaunchFileReplace_Specials(text);
}

bool KV_ReplaceEnvVarPlaceholder(std::string& text, const std::string& placeholder) {
  if (placeholder.size() < kMinVariablePlaceholderLength ||
      placeholder.size() > kMaxVariablePlaceholderLength ||
      text.find(placeholder) == std::string::npos) {
    return false;
  }
  // Drops the first and the last character without checking that they are percent signs.
  const std::string name = placeholder.substr(1, placeholder.size() - 2);
  KV_ReplaceAll(text, placeholder, os::GetEnvironmentVariable(name).value_or(""), false);
  return true;
}

bool KV_ReplaceShellFolderPlaceholder(std::string& text, const std::string& placeholder,
                                      int folderId, int fallbackId) {
  if (placeholder.empty() || text.find(placeholder) == std::string::npos) return false;
  std::string folder = util::ShellFolderPath(folderId);
  // Some identifiers have no folder here and no fallback, such as the one for "%SystemDirectory%";
  // their placeholder is replaced by an empty text.
  if (folder.empty() && fallbackId != -1) folder = util::ShellFolderPath(fallbackId);
  util::ReplaceFolderPlaceholder(text, placeholder, folder);
  return true;
}

bool KV_LaunchFileReplace_Specials(std::string& text) {
  return util::ReplaceSpecialPlaceholders(text, ProgramFolderWithoutDelimiter());
}

namespace util {

namespace {

bool IsRoot(const std::string& folder) { return folder.size() == 1 && IsPathDelimiter(folder[0]); }

}  // namespace

void ReplaceFolderPlaceholder(std::string& text, const std::string& placeholder,
                              const std::string& folder) {
  // The root already ends with the delimiter that follows the placeholder; "//x" would be a
  // network name.
  if (IsRoot(folder)) {
    // The forms with a delimiter go first, since the plain replacement below would use up the
    // placeholder and leave the delimiter behind: "%PROFILE%/x" with the root gives "/x", not
    // "//x".
    KV_ReplaceAll(text, placeholder + kPathDelimiter, folder, false);
    KV_ReplaceAll(text, placeholder + kForeignPathDelimiter, folder, false);
  }
  KV_ReplaceAll(text, placeholder, folder, false);
}

bool ReplaceSpecialPlaceholders(std::string& text, const std::string& programFolder) {
  int replacements = 0;
  while (replacements < kMaxSpecialReplacements) {
    // The search begins at the front again, so a '%' inside an inserted value is read as part of a
    // token too.
    const std::size_t open = text.find('%');
    if (open == std::string::npos) break;
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string::npos) break;
    std::size_t length = close - open + 1;
    const std::string value = SpecialValue(text.substr(open, length), programFolder);
    // Any unknown token ends the scan, even one formed by a stray '%': in "5% of %APPDIR%" the
    // first token is "% of %", so nothing is replaced.
    if (value.empty()) break;
    // As for folder placeholders: the root and the delimiter after the token make one.
    if (IsRoot(value) && close + 1 < text.size() && IsPathDelimiter(text[close + 1])) ++length;
    text.replace(open, length, value);
    ++replacements;
  }
  return replacements > 0;
}

}  // namespace util

std::string KV_GetEnvVar(std::string name, const std::string& defaultValue) {
  // "%%" has no name inside and is looked up as it stands.
  if (name.size() > 2 && name.front() == '%' && name.back() == '%') {
    name = name.substr(1, name.size() - 2);
  }
  return os::GetEnvironmentVariable(name).value_or(defaultValue);
}
