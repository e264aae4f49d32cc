// The file and folder operations that setting up the configuration folder needs: making a folder
// path level by level, the writability probe, and copying and deleting one file.
#pragma once

#include <string>

// Walks the path level by level at '/', making each missing level; names are taken as they are
// (blanks at either end and double quotes included). True when every level exists afterwards
// or the walk reached an empty level ("a//b" stops after "a"); false when making a level failed. A path in a foreign form (a UNC name such as "//server/share"
// or a drive such as "C:/x") cannot be made here: false.
bool KV_CreateFolderPath(const std::string& path);

// True when the probe file "testing_configdir_writability.dat" could be created in the folder (it
// is deleted at once).
bool KV_IsFolderWritable(const std::string& folder);

// Copies one file over dest. True on success; start-up callers ignore it.
bool KV_CopyFile(const std::string& source, const std::string& dest);

// Deletes one file. True when the system call succeeded.
bool KV_DeleteFile(const std::string& path);
