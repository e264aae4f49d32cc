/*
 * String rules for naming a clip's source program: cutting the file name out of a path, refusing
 * some programs by that name, and building the display name with fallbacks for missing version
 * strings.
 */
#include "capture/source_app_names.h"

#include <array>
#include <string_view>

namespace capture {
namespace {

// The program itself under its two names, and the shells that own the desktop and the
// panels, whose windows are never a clip's source.
constexpr std::array<std::string_view, 8> kRefusedPrograms = {
    "quillvane",  "Quillvane.exe", "Explorer.EXE", "explorer.exe",
    "gnome-shell", "plasmashell",  "xfdesktop",    "xfce4-panel",
};

void AppendPart(std::string& name, const std::string& part) {
  if (!name.empty()) name += ' ';
  name += part;
}

}  // namespace

SourceAppNames BuildSourceAppNames(bool opened, SourceAppVersion version,
                                   const std::string& file_name) {
  SourceAppNames names;
  if (!opened) {
    version = SourceAppVersion{};
    version.description = version.internal_name = version.product_name = file_name;
    names.nice_name = file_name;
    names.version = version;
    return names;
  }
  // The display name is built before the empty fields are filled. With no product name,
  // description "Editor" and file "ed.exe" it is "(Editor) [ed.exe]"; filling first would make it
  // "ed.exe (Editor)".
  std::string nice = version.product_name;
  if (!version.description.empty() && version.description != version.product_name) {
    AppendPart(nice, "(" + version.description + ")");
  }
  if (!file_name.empty() && file_name != version.product_name) {
    AppendPart(nice, "[" + file_name + "]");
  }
  if (version.description.empty()) version.description = file_name;
  if (version.product_name.empty()) version.product_name = file_name;
  if (version.internal_name.empty()) version.internal_name = file_name;
  names.version = version;
  names.nice_name = nice;
  return names;
}

bool IsRefusedSourceProgram(const std::string& file_name) {
  for (const std::string_view refused : kRefusedPrograms) {
    if (file_name == refused) return true;
  }
  return false;
}

std::string SourceFileNamePart(const std::string& path) {
  // The last of the three delimiters wins, so "C:ed.exe" gives "ed.exe". A path ending in a
  // delimiter gives an empty name.
  const std::size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace capture
