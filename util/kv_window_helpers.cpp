/*
 * Computes form positions and scaled sizes from the screen it is handed, and passes foreground
 * requests to the window system. Nothing is remembered between calls, so the desktop, density and
 * monitors are read afresh. Results return by value or through the caller's rectangle, height and
 * widths.
 */
#include "util/kv_window_helpers.h"

#include <algorithm>

namespace {

void MoveTo(desktop::Rect& bounds, std::int32_t left, std::int32_t top) {
  // Both sizes are taken before the assignment overwrites the edges they come from.
  const std::int32_t width = bounds.Width();
  const std::int32_t height = bounds.Height();
  bounds = {left, top, left + width, top + height};
}

bool Holds(const desktop::Rect& rect, std::int32_t x, std::int32_t y) {
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

}  // namespace

void Kvb_KeepFormOnDesktop(const desktop::Screen& screen, desktop::Rect& formBounds) {
  const desktop::Rect desk = desktop::DesktopRect(screen);
  std::int32_t left = formBounds.left;
  std::int32_t top = formBounds.top;
  if (left > desk.right) left = desk.right - formBounds.Width();
  if (top > desk.bottom) top = desk.bottom - formBounds.Height();
  // Runs last so that the left and top edges win for an oversized form: 2500 wide at 2000 on a
  // desktop from 0 to 1920 gives -580, then 0.
  left = std::max(left, desk.left);
  top = std::max(top, desk.top);
  MoveTo(formBounds, left, top);
}

std::int32_t Kvb_ScaleForDpi(const desktop::Screen& screen, std::int32_t pixels) {
  // At 144 pixels per inch the factor is 1.5, so 25 becomes 37.
  const float factor = static_cast<float>(screen.PixelsPerInch()) / 96.0f;
  return static_cast<std::int32_t>(static_cast<float>(pixels) * factor);
}

void Kvb_ScaleStatusBarForDpi(const desktop::Screen& screen, std::int32_t& height,
                              std::vector<std::int32_t>& panelWidths, bool scaleHeight) {
  if (scaleHeight) height = Kvb_ScaleForDpi(screen, height);
  for (std::int32_t& width : panelWidths) width = Kvb_ScaleForDpi(screen, width);
}

desktop::Rect Kvb_GetMonitorRectAt(const desktop::Screen& screen, std::int32_t x, std::int32_t y) {
  const std::vector<desktop::Monitor> monitors = screen.Monitors();
  for (const desktop::Monitor& monitor : monitors) {
    // A point on an edge shared by two monitors goes to the one listed first.
    if (Holds(monitor.bounds, x, y)) return monitor.bounds;
  }
  const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                    [](const desktop::Monitor& monitor) { return monitor.primary; });
  if (primary != monitors.end()) return primary->bounds;
  // With monitors present but none marked primary, the first one serves.
  return monitors.empty() ? desktop::Rect{} : monitors.front().bounds;
}

void Kvb_BringFormToFront(desktop::WindowSystem& windows, desktop::WindowHandle form, bool force) {
  if (force || windows.ForegroundWindow() != form) windows.SetForegroundWindow(form);
}

std::int32_t Kvb_AddWinKeyModifier(std::int32_t hotKey, bool withWinKey) {
  // A bitwise or leaves a value that already has the flag unchanged, where adding would not.
  return withWinKey ? hotKey | kWinKeyHotKeyFlag : hotKey;
}
