// One entry of a clip's FileList field: "path" or "path | caption".
#pragma once

#include <string>

namespace util {

// The path: the text before the first "|", trimmed as the class library trims. The caption
// (when asked for) gets the trimmed text after it, or "" without a "|".
std::string SplitFileListEntry(const std::string& entry, std::string* caption = nullptr);

}  // namespace util
