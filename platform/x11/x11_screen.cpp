/*
 * Describes the desktop of an X display: its monitors, work area, resolution and pointer. Monitors
 * takes the list from RandR, or the whole screen when that yields nothing, and then narrows each
 * entry by what DesktopWorkArea reads from the root window's properties. PixelsPerInch passes the
 * display's resource text to XftDpiFromResources. Rectangles are in root coordinates, with right
 * and bottom just past the last pixel.
 */
#include "x11_screen.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace x11 {
namespace {

constexpr std::int32_t kDefaultPixelsPerInch = 96;

// Rectangles that do not meet give a zero or negative size: 0 to 100 and 200 to 300 make left 200
// and right 100. The caller must check the size before using the result.
desktop::Rect Intersection(const desktop::Rect& a, const desktop::Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

struct MonitorsDeleter {
  void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};

}  // namespace

// The first line named exactly Xft.dpi decides, even when its value is unusable; later lines are
// not tried. "Xft.dpi: 143.6" gives 144.
std::optional<std::int32_t> XftDpiFromResources(std::string_view resources) {
  constexpr std::string_view kName = "Xft.dpi";
  while (!resources.empty()) {
    const std::size_t end = resources.find('\n');
    std::string_view line = TrimBlanks(resources.substr(0, end));
    // Moves on before the checks below, since their continue would otherwise meet the same line
    // again without end.
    resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || TrimBlanks(line.substr(0, colon)) != kName) continue;
    // A copy, because strtod needs a terminating zero and a string_view has none.
    const std::string value(TrimBlanks(line.substr(colon + 1)));
    char* parsed_end = nullptr;
    const double dpi = std::strtod(value.c_str(), &parsed_end);
    // An empty value needs its own test, as strtod also stops at the terminator there. The range
    // is written as a negation so that NaN is refused too.
    if (value.empty() || *parsed_end != '\0' || !(dpi > 0.0 && dpi < 10000.0)) return std::nullopt;
    return static_cast<std::int32_t>(std::lround(dpi));
  }
  return std::nullopt;
}

std::vector<desktop::Monitor> X11Screen::Monitors() const {
  Display* display = connection_.display();
  std::vector<desktop::Monitor> monitors;
  int event_base = 0, error_base = 0;
  if (XRRQueryExtension(display, &event_base, &error_base)) {
    int count = 0;
    std::unique_ptr<XRRMonitorInfo, MonitorsDeleter> infos(
        XRRGetMonitors(display, connection_.root(), True, &count));
    for (int i = 0; infos && i < count; ++i) {
      const XRRMonitorInfo& info = infos.get()[i];
      const desktop::Rect bounds{info.x, info.y, info.x + info.width, info.y + info.height};
      // The work area starts as the full bounds and stays so unless a usable part is found below.
      monitors.push_back({bounds, bounds, info.primary != 0});
    }
  }
  if (monitors.empty()) {
    const int screen = DefaultScreen(display);
    const desktop::Rect bounds{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    monitors.push_back({bounds, bounds, true});
  }
  // Callers can count on a primary monitor: when RandR marks none, the first one takes the role.
  if (std::none_of(monitors.begin(), monitors.end(),
                   [](const desktop::Monitor& monitor) { return monitor.primary; })) {
    monitors.front().primary = true;
  }
  if (const auto work_area = DesktopWorkArea()) {
    for (desktop::Monitor& monitor : monitors) {
      // The work area is one rectangle across all monitors, so each gets its share. With two 1920
      // by 1080 monitors side by side and an area of 3840 by 1040, the second gets 1920 to 3840
      // and a height of 1040. A monitor outside the area keeps its full bounds.
      const desktop::Rect part = Intersection(monitor.bounds, *work_area);
      if (part.Width() > 0 && part.Height() > 0) monitor.work_area = part;
    }
  }
  return monitors;
}

std::int32_t X11Screen::PixelsPerInch() const {
  // Xlib read this text when the connection was opened; a later change of the resources does not
  // show here.
  const char* resources = XResourceManagerString(connection_.display());
  if (resources == nullptr) return kDefaultPixelsPerInch;
  return XftDpiFromResources(resources).value_or(kDefaultPixelsPerInch);
}

std::optional<desktop::Point> X11Screen::PointerPosition() const {
  Window root = 0;
  Window child = 0;
  int root_x = 0;
  int root_y = 0;
  int window_x = 0;
  int window_y = 0;
  unsigned int buttons = 0;
  // False when the pointer is on another screen of the display.
  if (!XQueryPointer(connection_.display(), connection_.root(), &root, &child, &root_x, &root_y,
                     &window_x, &window_y, &buttons)) {
    return std::nullopt;
  }
  return desktop::Point{root_x, root_y};
}

std::optional<desktop::Rect> X11Screen::DesktopWorkArea() const {
  const auto areas = connection_.ReadLongs(
      connection_.root(), connection_.Intern("_NET_WORKAREA"), XA_CARDINAL);
  if (!areas || areas->size() < 4) return std::nullopt;
  std::size_t desktop_index = 0;
  const auto current = connection_.ReadLongs(
      connection_.root(), connection_.Intern("_NET_CURRENT_DESKTOP"), XA_CARDINAL);
  // Desktop 2 needs twelve values, its own being 8 to 11. When the list is shorter, the first
  // desktop's area serves instead.
  if (current && !current->empty() && (current->front() + 1) * 4 <= areas->size()) {
    desktop_index = static_cast<std::size_t>(current->front());
  }
  // Each desktop's area is x, y, width, height; the values are signed 32-bit on the wire.
  const auto value = [&](std::size_t i) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>((*areas)[desktop_index * 4 + i]));
  };
  return desktop::Rect{value(0), value(1), value(0) + value(2), value(1) + value(3)};
}

}  // namespace x11
