// Replacing a file as a whole: the new contents go to a fresh file beside it, which is then
// renamed over the old one, so readers see the old file or the new one, never a part.
// Failures return false, leave the old file as it was and keep the reason in LastErrorCode().
#pragma once

#include <string>
#include <string_view>

namespace os {

// Writes the bytes as the whole new contents of `path`, created when missing. An existing
// file's permission bits carry over.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// Copies `from` over `to` (created when missing), with the source's permission bits.
bool CopyFileReplacing(const std::string& from, const std::string& to);

}  // namespace os
