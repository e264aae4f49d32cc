/*
 * Classes a path by its first characters, and asks the file system through os::IsFile and
 * os::IsDirectory only when the text alone does not settle the answer.
 */
#include "util/kv_existence.h"

#include <cctype>
#include <string>

#include "platform/os/files.h"
#include "util/path_delimiter.h"

bool KV_IsUncPath(const char* path) {
  if (path == nullptr) return false;
  // The second character is read only after the first matched, so an empty string is not read past
  // its terminating zero.
  return (path[0] == '\\' && path[1] == '\\') || (path[0] == '/' && path[1] == '/');
}

bool KV_BeginsWithDrive(const std::string& path) {
  // std::isalpha is undefined for negative values, hence the cast for bytes above 127.
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

bool KV_ShouldSkipFileCheck(const char* path) {
  if (path == nullptr) return false;
  return KV_IsUncPath(path) || (path[0] != '\0' && path[0] != util::kPathDelimiter);
}

bool KV_FileExists(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  return os::IsFile(path);
}

bool KV_FolderExists(const char* path) {
  if (path == nullptr || path[0] == '\0' || KV_IsUncPath(path)) return false;
  return os::IsDirectory(path);
}
