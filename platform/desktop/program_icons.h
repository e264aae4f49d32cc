// The icons the desktop shows for programs, as the quick-paste menus put them beside the
// clips a program copied. GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

// A square picture, 8-bit red, green, blue and alpha per pixel, rows top first.
struct IconPicture {
  std::int32_t pixels = 0;
  std::vector<std::uint8_t> rgba;
  bool Empty() const { return pixels <= 0; }
};

class ProgramIcons {
 public:
  virtual ~ProgramIcons() = default;
  // The icon of the program at the absolute path (the program's Windows-1252 text), pixels
  // square; the desktop's generic
  // program icon when it knows none for it; empty when it has no pictures at all.
  virtual IconPicture IconOf(const std::string& program_path, std::int32_t pixels) = 0;
};

// Paths below are UTF-8, as the file system has them.
// The icon name (or absolute icon file) the desktop entries under the data folders give the
// program: an entry whose TryExec or Exec program has the program's file name (or its whole
// path), read from "<folder>/applications/*.desktop" in folder order; empty when none does.
std::string DesktopEntryIconName(const std::string& program_path,
                                 const std::vector<std::string>& data_folders);

// The icon of a window's icon property: entries of width, height and width x height pixels
// (0xAARRGGBB, one per item), as 32-bit items. The smallest entry at least pixels on both
// sides is drawn (else the largest), sampled to pixels square with its proportions kept and
// centred on a transparent canvas. Entries that do not fit the items end the list; nothing
// fitting gives an empty picture.
IconPicture PickNetWmIcon(const std::vector<std::uint64_t>& items, std::int32_t pixels);

// The data folders desktop entries and icon themes are looked up in: $XDG_DATA_HOME (else
// ~/.local/share), then each of $XDG_DATA_DIRS (else /usr/local/share and /usr/share).
std::vector<std::string> DesktopDataFolders();

}  // namespace desktop
