// The windows of an X display. With a window manager that follows the EWMH conventions the
// front window is _NET_ACTIVE_WINDOW and activation is asked of the manager; without one the
// backend falls back on the input focus, raising and focusing the window itself. Titles come
// from _NET_WM_NAME or WM_NAME, process ids from _NET_WM_PID
// (else from the server's X-Resource client ids), class names from WM_CLASS, icons
// from _NET_WM_ICON. The top-level windows are the manager's stacking list, or else the
// client windows in the root's children.
// Internal to the backend.
#pragma once

#include <X11/Xlib.h>

#include "platform/desktop/window_system.h"
#include "x11_connection.h"

namespace x11 {

class X11WindowSystem : public desktop::WindowSystem {
 public:
  explicit X11WindowSystem(const Connection& connection) : connection_(connection) {}

  desktop::WindowHandle ForegroundWindow() const override;
  bool SetForegroundWindow(desktop::WindowHandle window) override;
  desktop::WindowHandle WindowUnderPointer() const override;
  bool IsWindow(desktop::WindowHandle window) const override;
  std::vector<desktop::WindowHandle> TopLevelWindows() const override;
  std::string WindowText(desktop::WindowHandle window) const override;
  std::optional<std::int32_t> WindowProcessId(desktop::WindowHandle window) const override;
  desktop::WindowHandle FindChildWindow(desktop::WindowHandle parent,
                                        const std::string& class_name) const override;
  desktop::WindowHandle FirstChildWindow(desktop::WindowHandle parent) const override;
  desktop::WindowHandle NextSiblingWindow(desktop::WindowHandle window) const override;
  // From _NET_WM_ICON.
  desktop::IconPicture WindowIcon(desktop::WindowHandle window, std::int32_t pixels) const override;

 private:
  // The window manager's check window proves an EWMH manager is running.
  bool HasWindowManager() const;
  // The children of a window, topmost first; empty for a window that is gone.
  std::vector<Window> ChildrenTopFirst(Window parent) const;
  // The window itself or its ancestor that is a child of the root.
  Window TopLevelOf(Window window) const;
  // The client window a child of the root stands for: itself or the nearest window inside it
  // that carries WM_STATE, which a manager sets on each client it frames (Weston's, which
  // keeps no stacking list, included); itself when no window there carries it (no manager).
  Window ClientWindowIn(Window frame) const;

  const Connection& connection_;
};

}  // namespace x11
