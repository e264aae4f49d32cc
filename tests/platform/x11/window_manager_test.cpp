// The window manager the desktop tests start is ready when its constructor returns: a window
// mapped at once is framed and shown, on each of a few fresh displays (a test that starts its
// views quickly maps its first window within the manager's own start).
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/x11/x11_connection.h"
#include "window_manager.h"
#include "xvfb_server.h"

namespace testing_support {
namespace {

TEST(WindowManagerOnXvfb, AWindowMappedAsSoonAsItStartedIsFramed) {
  const std::optional<std::string> server_program = XvfbServer::FindProgram();
  if (!server_program) GTEST_SKIP() << "Xvfb is not installed";
  const std::optional<std::string> manager_program = WindowManager::FindProgram();
  if (!manager_program) GTEST_SKIP() << "openbox is not installed";
  constexpr int kStarts = 3;
  for (int start = 1; start <= kStarts; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    const XvfbServer server(*server_program);
    const WindowManager manager(*manager_program, server.display_name());
    const x11::Connection connection(server.display_name());
    const Window window =
        XCreateSimpleWindow(connection.display(), connection.root(), 0, 0, 100, 100, 0, 0, 0);
    XMapWindow(connection.display(), window);
    XSync(connection.display(), False);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool framed = false;
    while (!(framed = FramedByWindowManager(server.display_name(), window)) &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(framed) << "the window was never shown";
  }
}

}  // namespace
}  // namespace testing_support
