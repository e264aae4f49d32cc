/*
 * Deletes single files, either directly or by way of the Trash, and passes on the result of the
 * system layer.
 */
#include "kv_file_delete.h"

#include "platform/os/files.h"
#include "platform/os/trash.h"
#include "util/kv_existence.h"

bool KV_RemoveFile(const char* path) { return path != nullptr && os::DeleteFile(path); }

bool KV_UnlinkFile(const char* path) { return KV_RemoveFile(path); }

bool Kvb_ShellDeleteFile(const std::string& path, bool toRecycleBin) {
  // An empty path counts as no file too, so it also gives true.
  if (!KV_FileExists(path.c_str())) return true;
  return toRecycleBin ? os::MoveToTrash(path) : os::DeleteFile(path);
}

bool Kvb_RecycleFile(const std::string& path) { return Kvb_ShellDeleteFile(path, true); }
