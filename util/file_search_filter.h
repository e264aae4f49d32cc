// KvFileSearchFilter: an optional per-file test of a folder scan, by parts of the lower-cased
// file name and by a last-write time range; and the scan's own age test on a find-data record.
#pragma once

#include <string>
#include <vector>

#include "platform/os/find_files.h"

class KvFileSearchFilter {
 public:
  KvFileSearchFilter() { clear(); }

  // True when the name holds no exclude part, holds an include part (when any are given) and,
  // with the time test on, its last-write time lies within from..to (0 leaves a side open).
  bool matches(const os::FindData& find_data) const;
  // Zeroes the two times and switches the time test off; the name parts stay.
  void clear();

  std::vector<std::string> include_parts;  // lower case
  std::vector<std::string> exclude_parts;  // lower case
  os::WindowsFileTime from = 0;
  os::WindowsFileTime to = 0;
  bool time_test = false;
};

// False when newest is not 0 and the entry was written later than newest, or oldest is not 0
// and it was written earlier than oldest.
bool KV_FindDataWriteTimeInRange(const os::FindData& find_data, os::WindowsFileTime newest,
                                 os::WindowsFileTime oldest);
