// A light window manager (openbox) on a test's Xvfb display, for tests of what only a window
// manager records (a window's _NET_WM_STATE), and a reader of a window's state atoms by name.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class WindowManager {
 public:
  // The window manager's program on PATH; nothing when it is not installed.
  static std::optional<std::string> FindProgram();

  // Starts it on the display and waits until it frames the windows mapped from then on. Throws
  // std::runtime_error when it does not.
  WindowManager(const std::string& program, const std::string& display_name);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  pid_t pid_ = -1;
};

// Whether a window manager has framed the window: it is shown inside a frame of its own.
bool FramedByWindowManager(const std::string& display_name, unsigned long window);

// The names of the atoms in the window's _NET_WM_STATE; empty when it has none.
std::vector<std::string> NetWmStateNames(const std::string& display_name, unsigned long window);

// Asks the window manager to make the client's top-level window an icon, as its title bar's
// minimise button does (WM_CHANGE_STATE with IconicState).
void MinimizeThroughWindowManager(const std::string& display_name, unsigned long window);
// The window's WM_STATE as the window manager keeps it: 1 normal, 3 iconic; nothing when it
// has none (withdrawn, or never managed).
std::optional<long> ManagedWindowState(const std::string& display_name, unsigned long window);
inline constexpr long kNormalWindowState = 1;
inline constexpr long kIconicWindowState = 3;
// The window the window manager names active on the root (_NET_ACTIVE_WINDOW); 0 for none.
unsigned long ActiveWindow(const std::string& display_name);

}  // namespace testing_support
