// The desktop's windows: the front (active) window, bringing one to the front, and what can be
// asked of a window (its title, its process, its child windows). Handles are the backend's
// window ids; 0 is no window. GUI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/program_icons.h"

namespace desktop {

using WindowHandle = std::uint64_t;
inline constexpr WindowHandle kNoWindow = 0;

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // The window that has the user's attention; kNoWindow when none does.
  virtual WindowHandle ForegroundWindow() const = 0;
  // Asks for the window to become the front window; false when the desktop refused.
  virtual bool SetForegroundWindow(WindowHandle window) = 0;
  // The top-level window under the mouse pointer; kNoWindow over the bare desktop.
  virtual WindowHandle WindowUnderPointer() const = 0;

  // Whether the handle names a window that exists now.
  virtual bool IsWindow(WindowHandle window) const = 0;
  // The top-level windows, front to back where the desktop knows the order.
  virtual std::vector<WindowHandle> TopLevelWindows() const = 0;
  // Windows-1252 text; empty for a window without a title or one that no longer exists.
  virtual std::string WindowText(WindowHandle window) const = 0;
  // The process that made the window, when the window says so.
  virtual std::optional<std::int32_t> WindowProcessId(WindowHandle window) const = 0;

  // The first child of parent whose class name is class_name; kNoWindow when there is none.
  virtual WindowHandle FindChildWindow(WindowHandle parent, const std::string& class_name) const = 0;
  virtual WindowHandle FirstChildWindow(WindowHandle parent) const = 0;
  virtual WindowHandle NextSiblingWindow(WindowHandle window) const = 0;

  // The icon the window shows for itself, pixels square; empty when it shows none.
  virtual IconPicture WindowIcon(WindowHandle window, std::int32_t pixels) const {
    (void)window;
    (void)pixels;
    return {};
  }
};

}  // namespace desktop
