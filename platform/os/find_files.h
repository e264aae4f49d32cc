// Listing the entries of a folder that match a wildcard pattern, with the details a Windows
// find-data record carries. Entries come sorted by name without regard to letter case (the
// order NTFS lists them in), so scans are repeatable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files.h"

namespace os {

// A Windows file time: 100-nanosecond units since 1601-01-01 UTC.
using WindowsFileTime = std::uint64_t;

WindowsFileTime ToWindowsFileTime(FileTime moment);

struct FindData {
  std::string name;  // without the folder
  bool is_directory = false;
  WindowsFileTime creation_time = 0;  // 0 when the file system could not tell
  WindowsFileTime last_write_time = 0;
};

// The entries of `folder` whose names match `pattern` (see file_mask.h), without "." and "..";
// empty when the folder cannot be read.
std::vector<FindData> FindFiles(const std::string& folder, const std::string& pattern);

}  // namespace os
