// Form placement on the monitors' work areas.
#include "dialog_placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace spell {
namespace {

// Both sides must be positive before multiplying, since two negative ones would give a positive
// area for rectangles apart on both axes. The product is taken in 64 bits; rectangles that merely
// share an edge give 0.
std::int64_t Overlap(const desktop::Rect& a, const desktop::Rect& b) {
  const std::int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const std::int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// The gap on an axis is 0 where the ranges meet or overlap. Gaps of 30 and 40 give 900 + 1600 =
// 2500; no root is needed because the results are only compared with each other.
std::int64_t DistanceSquared(const desktop::Rect& a, const desktop::Rect& b) {
  const std::int64_t dx = std::max<std::int64_t>({0, b.left - a.right, a.left - b.right});
  const std::int64_t dy = std::max<std::int64_t>({0, b.top - a.bottom, a.top - b.bottom});
  return dx * dx + dy * dy;
}

desktop::Rect RectOf(const classlib::TFormPlacement& form) {
  return {form.Left, form.Top, form.Left + form.Width, form.Top + form.Height};
}

}  // namespace

std::optional<desktop::Monitor> MonitorOfForm(const desktop::Screen& screen,
                                              const classlib::TFormPlacement& form) {
  const std::vector<desktop::Monitor> monitors = screen.Monitors();
  if (monitors.empty()) return std::nullopt;
  const desktop::Rect rect = RectOf(form);
  const desktop::Monitor* best = nullptr;
  std::int64_t best_overlap = 0;
  for (const desktop::Monitor& monitor : monitors) {
    const std::int64_t overlap = Overlap(rect, monitor.bounds);
    // The strict comparison keeps the earlier monitor on a tie and leaves best null when no
    // monitor overlaps the form, which starts the distance search below.
    if (overlap > best_overlap) {
      best_overlap = overlap;
      best = &monitor;
    }
  }
  if (best == nullptr) {
    std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
    for (const desktop::Monitor& monitor : monitors) {
      const std::int64_t distance = DistanceSquared(rect, monitor.bounds);
      if (distance < best_distance) {
        best_distance = distance;
        best = &monitor;
      }
    }
  }
  // Not null here: the list is not empty, and without an overlap the distance search picks a
  // monitor. The result is a copy, as best points into the local list.
  return *best;
}

void MoveFormInWorkArea(const desktop::Screen& screen, classlib::TFormPlacement& form, int left,
                        int top) {
  // The monitor is looked up for the target position, not the present one, so a form can be moved
  // to another monitor.
  classlib::TFormPlacement moved = form;
  moved.Left = left;
  moved.Top = top;
  if (const std::optional<desktop::Monitor> monitor = MonitorOfForm(screen, moved)) {
    const desktop::Rect& area = monitor->work_area;
    left = std::max(left, area.left);
    top = std::max(top, area.top);
    // With a work area ending at 1040, a form 200 high asked to go to top 900 would end at 1100,
    // so its top becomes 840.
    if (top + form.Height > area.bottom) top = area.bottom - form.Height;
    if (left + form.Width > area.right) left = area.right - form.Width;
  }
  form.Left = left;
  form.Top = top;
}

void PlaceFormNearRect(const desktop::Screen& screen, classlib::TFormPlacement& form,
                       const desktop::Rect& rect, bool horizontal, bool vertical) {
  desktop::Rect near = rect;
  near.left += kNearRectGapX;
  near.bottom += kNearRectGapY;
  int left = form.Left;
  int top = form.Top;
  // Chosen from where the form is now; MoveFormInWorkArea looks the monitor up again for the new
  // position. An axis whose flag is false keeps its coordinate until that last step.
  const std::optional<desktop::Monitor> monitor = MonitorOfForm(screen, form);
  if (horizontal) {
    left = near.left;
    if (monitor && left + form.Width > monitor->bounds.right) {
      left = monitor->bounds.right - form.Width;
    }
  }
  if (vertical) {
    top = near.bottom;
    // For a rectangle from 980 to 1000, top is first 1008; a form 200 high would end at 1208, past
    // a monitor bottom of 1080, so it goes above, at 780.
    if (monitor && top + form.Height > monitor->bounds.bottom) top = near.top - form.Height;
  }
  MoveFormInWorkArea(screen, form, left, top);
}

}  // namespace spell
