// qvn_xwindow: what tools/run.sh asks of the program's window on $DISPLAY.
//   qvn_xwindow screenshot <output.png> [window title]  a PNG of the window (or whole screen)
//   qvn_xwindow quit <window title>                      the program's quit message (98, 99)
// Exit status 1 when the window is not there or nothing was saved, 2 on a usage error.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_program_window.h"

namespace {

constexpr std::uint32_t kWmClose = 0x0010;

std::optional<desktop::WindowHandle> FindByTitle(x11::X11Desktop& desktop,
                                                 const std::string& title) {
  for (const desktop::WindowHandle window : desktop.windows().TopLevelWindows()) {
    if (desktop.windows().WindowText(window) == title) return window;
  }
  std::fprintf(stderr, "qvn_xwindow: no window titled \"%s\"\n", title.c_str());
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (!((command == "screenshot" && argc >= 3) || (command == "quit" && argc == 3))) {
    std::fprintf(stderr,
                 "usage: qvn_xwindow screenshot <output.png> [window title]\n"
                 "       qvn_xwindow quit <window title>\n");
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  const std::string display_name = display != nullptr ? display : "";
  try {
    x11::X11Desktop desktop(display_name);
    if (command == "quit") {
      const auto window = FindByTitle(desktop, argv[2]);
      if (!window) return 1;
      x11::PostProgramMessage(display_name, *window, kWmClose, 98, 99);
      return 0;
    }
    desktop::Rect rect = desktop::DesktopRect(desktop.screen());
    if (argc > 3) {
      const auto window = FindByTitle(desktop, argv[3]);
      if (!window) return 1;
      const auto at = x11::WindowRect(display_name, *window);
      if (!at) return 1;
      rect = *at;
    }
    return x11::SaveScreenPng(display_name, rect, argv[2]) ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qvn_xwindow: %s\n", error.what());
    return 1;
  }
}
