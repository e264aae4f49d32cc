// Files and folders of the local file system. Paths are Windows-1252 text with '/' between
// names; they are converted to the UTF-8 file names on disk here and nowhere else.
// Calls that fail return false (or nothing) and leave the reason in os::LastErrorCode().
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

using FileTime = std::chrono::system_clock::time_point;

// Windows-1252 path <-> the bytes of a file name on disk. Every name on disk round-trips
// (see code_page.h for the escape that carries what the code page lacks).
std::string ToNativePath(std::string_view path);
std::string FromNativePath(std::string_view native_path);

struct FileStatus {
  bool is_directory = false;
  bool is_regular = false;  // a plain file, neither a folder nor a device, FIFO or socket
  bool read_only = false;  // no write permission for the owner
  bool hidden = false;     // the name begins with a dot
  std::int64_t size_bytes = 0;
  FileTime modified;
  FileTime created;  // the birth time where the file system keeps one, else the change time
};

// What the file system knows of a path (links followed); nothing when it does not exist.
std::optional<FileStatus> QueryFile(const std::string& path);

// A regular file (links followed): FIFOs, devices and sockets are no files the program can
// read or write as a whole, so they never count.
bool IsFile(const std::string& path);
bool IsDirectory(const std::string& path);
// A file that is opened in its application rather than run: it exists, is not a folder, and
// the user may not execute it.
bool IsDocumentFile(const std::string& path);

// True when both paths reach one and the same file or folder (links followed); false when
// either does not exist.
bool IsSameFile(const std::string& a, const std::string& b);

// The copy goes to a temporary name beside the target and is renamed into place when whole, so
// a failed copy (a full disk) leaves the target as it was, or missing (file_replace.h).
bool CopyFile(const std::string& from, const std::string& to, bool fail_if_exists);
bool DeleteFile(const std::string& path);  // files only, not folders
bool RenameFile(const std::string& from, const std::string& to);
bool CreateDirectory(const std::string& path);
bool CreateDirectories(const std::string& path);  // with every missing parent
bool RemoveDirectory(const std::string& path);    // empty folders only
bool SetReadOnly(const std::string& path, bool read_only);

struct DirectoryEntry {
  std::string name;  // without the folder
  bool is_directory = false;  // a folder, or a link to one
  bool is_symlink = false;    // the entry itself is a symbolic link
};

// The entries of a folder, without "." and ".."; nothing when it cannot be read.
std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::string& path);

std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& path);

}  // namespace os
