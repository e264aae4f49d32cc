// A keystroke script typed through XTest into a test window arrives as the same characters.
#include "x11_test_display.h"

#include <X11/Xutil.h>

#include <string>

#include "capture/push_keys.h"
#include "platform/classlib/message_loop.h"
#include "platform/x11/x11_desktop.h"

namespace {

class X11KeyScriptTest : public testing_support::X11TestDisplay {};

TEST_F(X11KeyScriptTest, AScriptArrivesAsItsCharacters) {
  const Window window = MakeWindow(10, 10);
  XSelectInput(display(), window, KeyPressMask);
  XSetInputFocus(display(), window, RevertToParent, CurrentTime);
  XSync(display(), False);

  classlib::MessageLoop loop;
  x11::X11Desktop desktop(display_name());
  capture::TPushKeys push_keys(desktop.keyboard(), desktop.windows(), loop);
  EXPECT_EQ(push_keys.Push("+hello World {TAB 2}42~"), window);

  std::string typed;
  XSync(display(), False);
  while (XPending(display()) > 0) {
    XEvent event;
    XNextEvent(display(), &event);
    if (event.type != KeyPress) continue;
    char text[8] = {};
    KeySym symbol = NoSymbol;
    const int length = XLookupString(&event.xkey, text, sizeof text, &symbol, nullptr);
    typed.append(text, static_cast<std::size_t>(length));
  }
  EXPECT_EQ(typed, "Hello World \t\t42\r");
}

}  // namespace
