/*
 * Answers geometry questions over the list of monitors: the rectangle around them all, and which
 * one holds a point.
 */
#include "screen.h"

#include <algorithm>

namespace desktop {

Rect DesktopRect(const Screen& screen) {
  const std::vector<Monitor> monitors = screen.Monitors();
  if (monitors.empty()) return {};
  // Starting from a real monitor, not a zero rectangle, keeps the origin out of the result when no
  // monitor covers it.
  Rect all = monitors.front().bounds;
  for (const Monitor& monitor : monitors) {
    all.left = std::min(all.left, monitor.bounds.left);
    all.top = std::min(all.top, monitor.bounds.top);
    all.right = std::max(all.right, monitor.bounds.right);
    all.bottom = std::max(all.bottom, monitor.bounds.bottom);
  }
  return all;
}

const Monitor* MonitorAt(const std::vector<Monitor>& monitors, Point point) {
  const Monitor* primary = nullptr;
  for (const Monitor& monitor : monitors) {
    const Rect& r = monitor.bounds;
    // Right and bottom are exclusive, so x = 1920 belongs to the monitor starting there, not the
    // one ending there.
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
      // The pointer refers into the caller's vector and lasts only as long as its elements.
      return &monitor;
    }
    if (monitor.primary && primary == nullptr) primary = &monitor;
  }
  if (primary != nullptr) return primary;
  return monitors.empty() ? nullptr : &monitors.front();
}

}  // namespace desktop
