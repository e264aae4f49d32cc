/*
 * Cuts at the first bar only, so a caption may hold further bars.
 */
#include "util/file_list_entry.h"

#include "util/kv_text.h"

namespace util {

std::string SplitFileListEntry(const std::string& entry, std::string* caption) {
  const auto bar = entry.find('|');
  if (caption != nullptr) {
    *caption = bar == std::string::npos ? "" : TrimSpaceAndControls(entry.substr(bar + 1));
  }
  // Without a bar, substr takes everything.
  return TrimSpaceAndControls(entry.substr(0, bar));
}

}  // namespace util
