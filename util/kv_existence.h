// Whether a path names an existing file or folder, and how a path's form is classed first.
// A path in a foreign form (a UNC name, "\\server" or "//server", or one that does not begin
// with '/') is never local here.
#pragma once

#include <string>

// True for a UNC-form path: it begins with two backslashes or two slashes.
bool KV_IsUncPath(const char* path);

// True for a path that begins with a drive letter and a colon ("C:/x"): a foreign form, never
// taken as relative.
bool KV_BeginsWithDrive(const std::string& path);

// True for a path in a form this platform does not look up by itself: a UNC-form path, or a
// non-empty path that does not begin with '/'.
bool KV_ShouldSkipFileCheck(const char* path);

// Asks the file system: true when the path exists and is not a folder. An empty (or null)
// path is false; a relative path resolves against the current folder.
bool KV_FileExists(const char* path);

// False for a UNC-form path without asking; else true when the path exists and is a folder.
bool KV_FolderExists(const char* path);
