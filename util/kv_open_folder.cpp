#include "util/kv_open_folder.h"

#include <string>

#include "platform/os/detached_process.h"
#include "platform/os/files.h"
#include "util/path_delimiter.h"

void KV_OpenFolderInExplorer(const char* folder) {
  if (folder == nullptr || folder[0] == '\0') return;
  std::string target = folder;
  // An absolute path can never be taken for one of the opener's options ("--help" ...).
  if (target.front() != util::kPathDelimiter) {
    target = os::CurrentDirectory() + util::kPathDelimiter + target;
  }
  os::SpawnDetached({"xdg-open", target});
}
