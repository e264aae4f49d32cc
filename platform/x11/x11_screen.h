// The screen of an X display: monitors from XRandR, work areas from the window manager's
// _NET_WORKAREA, and the density from the "Xft.dpi" resource. Internal to the backend.
#pragma once

#include <optional>
#include <string_view>

#include "platform/desktop/screen.h"
#include "x11_connection.h"

namespace x11 {

// The value of "Xft.dpi" in a resource-manager string, rounded; nothing when absent or not a
// positive number below 10000.
std::optional<std::int32_t> XftDpiFromResources(std::string_view resources);

class X11Screen : public desktop::Screen {
 public:
  explicit X11Screen(const Connection& connection) : connection_(connection) {}

  // Without XRandR monitors: the whole screen as one primary monitor. The work area is the
  // monitor's part of the current desktop's work area, or its bounds without one.
  std::vector<desktop::Monitor> Monitors() const override;
  // 96 without an "Xft.dpi" resource.
  std::int32_t PixelsPerInch() const override;
  std::optional<desktop::Point> PointerPosition() const override;

 private:
  std::optional<desktop::Rect> DesktopWorkArea() const;

  const Connection& connection_;
};

}  // namespace x11
