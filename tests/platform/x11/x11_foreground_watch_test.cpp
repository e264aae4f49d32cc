// The front window's changes as the window manager announces them (a change of the root's
// _NET_ACTIVE_WINDOW reaches the handler from the message loop, once per burst; other root
// properties do not) and, without one, as the input focus moves.
#include "platform/x11/x11_foreground_watch.h"

#include "x11_test_display.h"  // first: GoogleTest before Xlib

#include <chrono>
#include <thread>

#include "platform/classlib/message_loop.h"

namespace {

class X11ForegroundWatchTest : public testing_support::X11TestDisplay {
 protected:
  // Lets the loop run for the time.
  void RunWatchLoop(std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < deadline) {
      loop_.ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Lets the loop run until the handler has been called `count` times (at most 10 s: a loaded
  // machine may be slow to deliver), then 200 ms more for any call too many.
  void RunWatchLoopUntil(const int& changes, int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (changes < count && std::chrono::steady_clock::now() < deadline) {
      RunWatchLoop(std::chrono::milliseconds(20));
    }
    RunWatchLoop(std::chrono::milliseconds(200));
  }
  void SetActiveWindow(Window window) {
    const unsigned long id = window;
    SetProperty(root(), "_NET_ACTIVE_WINDOW", "WINDOW", 32, &id, 1);
    XFlush(display());
  }

  classlib::MessageLoop loop_;
};

TEST_F(X11ForegroundWatchTest, ActiveWindowChangesReachTheHandlerOncePerBurst) {
  x11::X11ForegroundWatch watch(display_name(), loop_);
  int changes = 0;
  watch.SetForegroundChangeHandler([&] { ++changes; });
  const Window first = MakeWindow(10, 10);
  const Window second = MakeWindow(40, 40);
  SetActiveWindow(first);
  RunWatchLoopUntil(changes, 1);
  EXPECT_EQ(changes, 1);
  SetActiveWindow(second);
  SetActiveWindow(first);
  RunWatchLoopUntil(changes, 2);
  EXPECT_EQ(changes, 2);
  SetUtf8Property(root(), "_QVN_OTHER_PROPERTY", "x");
  XFlush(display());
  RunWatchLoop(std::chrono::milliseconds(200));
  EXPECT_EQ(changes, 2);
  watch.SetForegroundChangeHandler({});
  SetActiveWindow(second);
  RunWatchLoop(std::chrono::milliseconds(200));
  EXPECT_EQ(changes, 2);
}

// Without a window manager the front window is the input focus: its moves between windows made
// before and after the watch began reach the handler, with no timer looking for them; a keyboard
// grab, which only lends the focus, does not.
TEST_F(X11ForegroundWatchTest, WithoutAWindowManagerFocusMovesReachTheHandler) {
  const Window before = MakeWindow(10, 10);
  x11::X11ForegroundWatch watch(display_name(), loop_);
  EXPECT_TRUE(watch.AnnouncesEveryChange());
  int changes = 0;
  watch.SetForegroundChangeHandler([&] { ++changes; });
  const Window after = MakeWindow(40, 40);
  RunWatchLoop(std::chrono::milliseconds(200));
  EXPECT_EQ(changes, 0);

  XSetInputFocus(display(), before, RevertToParent, CurrentTime);
  XSync(display(), False);
  RunWatchLoopUntil(changes, 1);
  EXPECT_EQ(changes, 1);

  XSetInputFocus(display(), after, RevertToParent, CurrentTime);
  XSync(display(), False);
  RunWatchLoopUntil(changes, 2);
  EXPECT_EQ(changes, 2);

  ASSERT_EQ(XGrabKeyboard(display(), root(), False, GrabModeAsync, GrabModeAsync, CurrentTime),
            GrabSuccess);
  XUngrabKeyboard(display(), CurrentTime);
  XSync(display(), False);
  RunWatchLoop(std::chrono::milliseconds(300));
  EXPECT_EQ(changes, 2);

  XSetInputFocus(display(), None, RevertToNone, CurrentTime);
  XSync(display(), False);
  RunWatchLoopUntil(changes, 3);
  EXPECT_EQ(changes, 3);
}

}  // namespace
