/*
 * Turns a scanned path into display text by moving a start and an end index over it and cutting
 * out the part between them once.
 */
#include "display_name_of_path.h"

#include "util/path_delimiter.h"

std::string KV_DisplayNameOfPath(const std::string& path, const std::string& base_folder,
                                 std::int32_t mode) {
  const std::size_t length = path.size();
  std::size_t start = 0;
  std::size_t end = length;
  if (!base_folder.empty()) {
    start = length >= base_folder.size() ? base_folder.size() : 0;
    // The search begins behind the base folder, so a dot in that folder's own name doesn't cut the
    // text.
    const std::size_t dot = path.find('.', start);
    end = dot == std::string::npos ? length : dot;
    // With base "/a/Work" and path "/a/Work/Small.view", start goes from 7 to 6, then back to 3,
    // giving "Work/Small".
    if (mode == 2 && start > 0) {
      // Step back over the delimiter that ends the base folder, wherever it stands.
      if (start < length && util::IsPathDelimiter(path[start])) {
        --start;
      } else if (util::IsPathDelimiter(path[start - 1]) && start > 1) {
        start -= 2;
      }
      while (start > 0 && !util::IsPathDelimiter(path[start - 1])) --start;
    }
  } else {
    for (std::size_t i = 0; i < length; ++i) {
      if (util::IsPathDelimiter(path[i])) {
        // Each delimiter also resets end, so "a.b/c.d" gives "c".
        start = i + 1;
        end = length;
      } else if (path[i] == '.' && end == length) {
        end = i;
      }
    }
  }
  if (start < length && util::IsPathDelimiter(path[start])) ++start;
  std::string name = end > start ? path.substr(start, end - start) : std::string();
  if (mode == 1) name += util::kPathDelimiter;
  return name;
}
