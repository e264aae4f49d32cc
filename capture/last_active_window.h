// The facts of the last foreign window that was in the foreground, as the window tracking of the
// capture records them whenever that window changes. Clip titles, templates and tools read them
// through the text placeholders. All texts are Windows-1252; everything is empty until a foreign
// window has been seen. Owned by the main window; read and written on the GUI thread only.
#pragma once

#include <string>

namespace capture {

struct LastActiveWindowInfo {
  std::string ActiveWindowTitle;       // at most 253 characters
  std::string ActiveAppPath;           // full path of the window's program file
  std::string ActiveAppFileName;       // that file's name without its folder
  // From the program's version resource. The recorder puts the file name into an empty
  // description, internal name or product name, and leaves the other three empty without one.
  std::string ActiveAppDescription;
  std::string ActiveAppFileVersion;
  std::string ActiveAppInternalName;
  std::string ActiveAppCompany;
  std::string ActiveAppProductName;
  std::string ActiveAppVersionString;
  std::string ActiveAppNiceName;       // display name built from the three names above
  std::string ActiveBrowserUrl;        // page address when the window is a web browser

  bool operator==(const LastActiveWindowInfo&) const = default;
};

}  // namespace capture
