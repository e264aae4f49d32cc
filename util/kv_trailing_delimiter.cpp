/*
 * Edits only the last character of a path, recognising either delimiter but appending just the
 * platform's own.
 */
#include "util/kv_trailing_delimiter.h"

#include "util/path_delimiter.h"

void KV_RemoveTrailingSlash(std::string& text) {
  if (text.size() >= 2 && util::IsPathDelimiter(text.back())) text.pop_back();
}

void KV_AddTrailingBackslash(std::string& text) {
  if (!text.empty() && !util::IsPathDelimiter(text.back())) text += util::kPathDelimiter;
}
