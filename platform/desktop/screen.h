// The screen: its monitors with their bounds and work areas, and its pixel density. Rectangles
// are in desktop pixels; right and bottom are left + width and top + height. GUI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace desktop {

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  std::int32_t Width() const { return right - left; }
  std::int32_t Height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Monitor {
  Rect bounds;
  Rect work_area;  // the bounds less panels and docks
  bool primary = false;
};

class Screen {
 public:
  virtual ~Screen() = default;
  // In the screen's own order; empty only when the display cannot be asked.
  virtual std::vector<Monitor> Monitors() const = 0;
  // 96 is the density sizes are designed for.
  virtual std::int32_t PixelsPerInch() const = 0;
  // Where the mouse pointer is; nothing when the display cannot say.
  virtual std::optional<Point> PointerPosition() const = 0;
};

// The monitor holding the point, else the primary one, else the first; null without monitors.
const Monitor* MonitorAt(const std::vector<Monitor>& monitors, Point point);

// The smallest rectangle around every monitor; an empty one without monitors.
Rect DesktopRect(const Screen& screen);

}  // namespace desktop
