/*
 * Tests single find-data records against name parts and write times; a time equal to a bound
 * passes.
 */
#include "file_search_filter.h"

#include "util/kv_text.h"

bool KvFileSearchFilter::matches(const os::FindData& find_data) const {
  // With nothing to test, the name needn't be lower-cased.
  if (include_parts.empty() && exclude_parts.empty() && !time_test) return true;
  const std::string name = KV_ToLower(find_data.name);
  // Exclude parts are tried first, so a name holding both kinds of part is refused.
  if (util::ContainsAnyPart(name, exclude_parts)) return false;
  if (!include_parts.empty() && !util::ContainsAnyPart(name, include_parts)) return false;
  if (time_test) {
    if (from != 0 && find_data.last_write_time < from) return false;
    if (to != 0 && find_data.last_write_time > to) return false;
  }
  return true;
}

void KvFileSearchFilter::clear() {
  from = 0;
  to = 0;
  time_test = false;
}

bool KV_FindDataWriteTimeInRange(const os::FindData& find_data, os::WindowsFileTime newest,
                                 os::WindowsFileTime oldest) {
  // Zero leaves this side open.
  if (newest != 0 && find_data.last_write_time > newest) return false;
  if (oldest != 0 && find_data.last_write_time < oldest) return false;
  return true;
}
