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
  // square; the desktop's generic program icon when it knows none for it; empty when it has
  // no pictures at all.
  virtual IconPicture IconOf(const std::string& program_path, std::int32_t pixels) = 0;
};

// The icon of a window's icon property: entries of width, height and width x height pixels
// (0xAARRGGBB, one per item), as 32-bit items. The smallest entry at least pixels on both
// sides is drawn (else the largest), sampled to pixels square with its proportions kept and
// centred on a transparent canvas. Entries that do not fit the items end the list; nothing
// fitting gives an empty picture.
IconPicture PickNetWmIcon(const std::vector<std::uint64_t>& items, std::int32_t pixels);

}  // namespace desktop
