/*
 * Makes a folder's path absolute and hands it to the desktop's opener as a detached process.
 */
#include "util/kv_open_folder.h"

#include <string>

#include "platform/os/detached_process.h"
#include "util/kv_paths.h"

void KV_OpenFolderInExplorer(const char* folder) {
  if (folder == nullptr || folder[0] == '\0') return;
  os::SpawnDetached({"xdg-open", util::AbsolutePath(folder)});
}
