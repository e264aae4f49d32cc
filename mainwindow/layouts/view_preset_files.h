// The files of one view preset: the marker N.preset and its companions N.preset.dock,
// N.preset.grid and N.preset.groupnodes, written through a temporary file and read with a size
// limit. Failures to write or delete raise classlib::Exception naming the file.
#pragma once

#include <optional>
#include <string>

namespace mainwindow {

// The marker's whole content.
inline constexpr char kPresetMarkerText[] = "Preset View Configuration File\r\n";
inline constexpr char kDockSuffix[] = ".dock";
inline constexpr char kGridSuffix[] = ".grid";
inline constexpr char kGroupNodesSuffix[] = ".groupnodes";

// Replaces the file with exactly the bytes.
void WritePresetFile(const std::string& path, const std::string& bytes);
// Deletes the file when it exists.
void DeletePresetFile(const std::string& path);
// The file's first kMaxLayoutFileBytes bytes; nothing when it does not exist or cannot be read.
std::optional<std::string> ReadPresetFile(const std::string& path);

}  // namespace mainwindow
