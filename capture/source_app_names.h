// The facts the capture records about a source program: its version strings, the display
// ("nice") name built from them, and the program names whose windows are never recorded.
// Pure functions over the strings.
#pragma once

#include <string>

namespace capture {

struct SourceAppVersion {
  std::string description;
  std::string file_version;
  std::string internal_name;
  std::string company;
  std::string product_name;
  std::string version_string;
};

// With a version resource (opened is true): the product name, then "(description)" when it
// differs from the product name, then "[file name]" when that differs, blanks between; empty
// description, product and internal names then become the file name. Without one, the
// description, internal name, product name and nice name are the file name.
struct SourceAppNames {
  SourceAppVersion version;
  std::string nice_name;
};
SourceAppNames BuildSourceAppNames(bool opened, SourceAppVersion version,
                                   const std::string& file_name);

// The program's own executable and the desktop shells: windows whose record is refused.
// Compared with letter case, as the names are written.
bool IsRefusedSourceProgram(const std::string& file_name);

// The file name part of a path: the text after its last '/', '\' or drive colon.
std::string SourceFileNamePart(const std::string& path);

}  // namespace capture
