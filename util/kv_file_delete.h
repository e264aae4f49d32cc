// Deleting single files: plainly, or through the desktop's Trash so the user can restore them.
#pragma once

#include <string>

// Deletes one file (not a folder); true on success.
bool KV_RemoveFile(const char* path);
// The same operation under the name other modules call it by.
bool KV_UnlinkFile(const char* path);

// Deletes one file, into the Trash (with its restore record) when `toRecycleBin` is set. A path
// that names no file (missing, or a folder) has nothing to delete: true. The path is used whole,
// never shortened.
bool Kvb_ShellDeleteFile(const std::string& path, bool toRecycleBin);

// Moves one file into the Trash.
bool Kvb_RecycleFile(const std::string& path);
