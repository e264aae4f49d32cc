/*
 * Cuts paths into folder, name and extension, joins them, and compares them in a normalized form.
 * The splitters change their input in place, so cutting and list search work on copies of the
 * caller's text. The system is asked only for the current directory, when a relative path is made
 * absolute; whether a path exists is not checked.
 */
#include "util/kv_paths.h"

#include "platform/os/files.h"
#include "util/kv_split.h"
#include "util/kv_text.h"
#include "util/kv_trailing_delimiter.h"
#include "util/kvb_split.h"
#include "util/path_delimiter.h"

namespace {

std::string ComparablePath(const std::string& path) {
  std::string comparable = KV_ToLower(path);
  KV_NormalizePathSeparators(comparable);
  return comparable;
}

}  // namespace

void KV_SplitPath(const std::string& path, std::string& folder, std::string& name,
                  std::string& extension) {
  folder = path;
  util::SplitAtLastDelimiter(folder, name);
  KV_SplitAtLastChar(name, extension, '.');
  if (name.empty()) {
    // Without a dot the backward split moves the whole text to its tail, so "README" arrives as
    // the extension and goes back to being the name.
    name = std::move(extension);
    extension.clear();
  }
}

void KV_NormalizePathSeparators(std::string& path) {
  for (char& c : path) {
    if (c == util::kForeignPathDelimiter) c = util::kPathDelimiter;
  }
  KV_RemoveTrailingSlash(path);
}

std::string KV_ExtractFolder(const std::string& path) {
  // Starting at the second-last character skips a trailing delimiter, and stopping at 1 skips a
  // leading one: "/a/b/" gives "/a", while "/a" comes back whole.
  for (std::size_t i = path.size() >= 2 ? path.size() - 2 : 0; i >= 1; --i) {
    if (util::IsPathDelimiter(path[i])) return path.substr(0, i);
  }
  return path;
}

bool KV_IsRelativePath(const char* path) {
  if (path == nullptr || path[0] != util::kPathDelimiter) return true;
  // path[0] is '/' here, so path[1] is at worst the terminator, which makes a lone "/" absolute.
  return path[1] == util::kPathDelimiter;
}

bool KV_PathInList(const std::string& list, const std::string& path) {
  const std::string wanted = ComparablePath(path);
  std::string rest = list;
  std::string entry;
  // Each call takes one entry off the front of rest and returns false once rest is empty.
  while (KV_SplitAtChar(rest, entry, '|')) {
    if (ComparablePath(entry) == wanted) return true;
  }
  return false;
}

std::string Kvb_ExtractFileBaseName(const std::string& path) {
  const std::size_t last = path.find_last_of("/\\");
  std::string name = last == std::string::npos ? path : path.substr(last + 1);
  std::string extension;
  Kvb_SplitAtLast(name, extension, ".", false);
  return name.empty() ? extension : name;
}

namespace util {

std::string JoinPath(std::string folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  while (!name.empty() && IsPathDelimiter(name.front())) name.remove_prefix(1);
  if (!IsPathDelimiter(folder.back())) folder += kPathDelimiter;
  return folder.append(name);
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == kPathDelimiter) return path;
  return os::CurrentDirectory() + kPathDelimiter + path;
}

}  // namespace util
