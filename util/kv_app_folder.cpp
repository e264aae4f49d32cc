/*
 * Derives folders from the running program's own path, so the result doesn't depend on the current
 * folder.
 */
#include "util/kv_app_folder.h"

#include "platform/os/files.h"
#include "platform/os/program.h"
#include "util/kv_trailing_delimiter.h"
#include "util/path_delimiter.h"

std::string KV_GetAppDirectory(const char* relative) {
  const std::string program = os::ProgramPath();
  const std::size_t last = program.rfind(util::kPathDelimiter);
  if (last == std::string::npos) return std::string();
  // The delimiter is kept: "/opt/app/prog" gives "/opt/app/", and relative "data" then gives
  // "/opt/app/data/".
  std::string folder = program.substr(0, last + 1);
  if (relative != nullptr && relative[0] != '\0') {
    folder += relative;
    KV_AddTrailingBackslash(folder);
  }
  return folder;
}

void KV_SetCurrentDirToAppDir(const char* relative) {
  const std::string folder = KV_GetAppDirectory(relative);
  if (!folder.empty()) os::SetCurrentDirectory(folder);
}
