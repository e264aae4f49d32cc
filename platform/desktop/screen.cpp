#include "screen.h"

#include <algorithm>

namespace desktop {

Rect DesktopRect(const Screen& screen) {
  const std::vector<Monitor> monitors = screen.Monitors();
  if (monitors.empty()) return {};
  Rect all = monitors.front().bounds;
  for (const Monitor& monitor : monitors) {
    all.left = std::min(all.left, monitor.bounds.left);
    all.top = std::min(all.top, monitor.bounds.top);
    all.right = std::max(all.right, monitor.bounds.right);
    all.bottom = std::max(all.bottom, monitor.bounds.bottom);
  }
  return all;
}

}  // namespace desktop
