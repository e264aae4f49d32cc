/*
 * Pairs the pointer's position with the work area of the monitor it is on, or a substitute for
 * either.
 */
#include "mainwindow/form/pointer_place.h"

#include <vector>

namespace mainwindow {

TPointerPlace PointerPlace(const desktop::Screen& screen) {
  const std::vector<desktop::Monitor> monitors = screen.Monitors();
  const std::optional<desktop::Point> pointer = screen.PointerPosition();
  const desktop::Monitor* monitor = pointer ? desktop::MonitorAt(monitors, *pointer)
                                            : (monitors.empty() ? nullptr : &monitors.front());
  // With neither pointer nor monitor the result is the point 400, 300.
  const desktop::Rect area = monitor != nullptr ? monitor->work_area : desktop::Rect{0, 0, 800, 600};
  if (pointer) return {*pointer, area};
  return {{area.left + area.Width() / 2, area.top + area.Height() / 2}, area};
}

}  // namespace mainwindow
