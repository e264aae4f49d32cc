// The one path delimiter of this platform. Paths that come from stored text (settings, presets,
// folder-choice files) may still use the Windows backslash; readers accept both.
#pragma once

namespace util {

inline constexpr char kPathDelimiter = '/';
inline constexpr char kForeignPathDelimiter = '\\';

constexpr bool IsPathDelimiter(char c) { return c == kPathDelimiter || c == kForeignPathDelimiter; }

}  // namespace util
