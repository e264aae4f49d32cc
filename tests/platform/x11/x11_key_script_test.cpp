// A keystroke script typed through XTest into a test window arrives as the same characters.
#include "x11_test_display.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "capture/push_keys.h"
#include "platform/classlib/message_loop.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_keyboard.h"

namespace {

class X11KeyScriptTest : public testing_support::X11TestDisplay {
 protected:
  // The characters the script's key presses produce in a focused test window; pushed_to_ is the
  // window the script went to, window_ the test window.
  std::string TypedInto(const std::string& script) {
    window_ = MakeWindow(10, 10);
    // Key presses must be selected before the script runs, because the server does not deliver
    // events that no client has asked for.
    XSelectInput(display(), window_, KeyPressMask);
    XSetInputFocus(display(), window_, RevertToParent, CurrentTime);
    // The script is typed over another connection, so the server must have handled the focus
    // change before that connection sends its first key.
    XSync(display(), False);
    classlib::MessageLoop loop;
    x11::X11Desktop desktop(display_name());
    capture::TPushKeys push_keys(desktop.keyboard(), desktop.windows(), loop);
    pushed_to_ = push_keys.Push(script);
    std::string typed;
    // The round trip brings in the key events the server has sent so far; without it XPending
    // could report 0 too early and cut the text short.
    XSync(display(), False);
    while (XPending(display()) > 0) {
      XEvent event;
      XNextEvent(display(), &event);
      if (event.type != KeyPress) continue;
      char text[8] = {};
      KeySym symbol = NoSymbol;
      // XLookupString applies the modifier state stored in the event, so Shift with the semicolon
      // key gives a colon. The press of Shift itself has length 0 and adds nothing.
      const int length = XLookupString(&event.xkey, text, sizeof text, &symbol, nullptr);
      typed.append(text, static_cast<std::size_t>(length));
    }
    return typed;
  }

  Window window_ = None;
  desktop::WindowHandle pushed_to_ = desktop::kNoWindow;
};

TEST_F(X11KeyScriptTest, PunctuationPlainAndShiftedArrivesAsItself) {
  const std::string text = "a,b.c;d/e-f=g\\h'i`jk?l:m\"n<o>p|q_r@s#t$u&v*w";
  EXPECT_EQ(TypedInto(text), text);
}

TEST(X11KeySyms, KeypadKeysHaveTheirKeypadSymbols) {
  // The keypad's 0x60 must give XK_KP_0, not the digit of the main row, and the comparison with a
  // one-element vector also rules out extra symbols.
  const struct {
    desktop::VirtualKey key;
    KeySym symbol;
  } cases[] = {{0x60, XK_KP_0}, {0x69, XK_KP_9}, {0x6A, XK_KP_Multiply}, {0x6F, XK_KP_Divide},
               {0xBA, XK_semicolon}, {0xDE, XK_apostrophe}, {0x90, XK_Num_Lock}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(x11::KeySymsOfVirtualKey(row.key), std::vector<KeySym>{row.symbol});
  }
}

TEST_F(X11KeyScriptTest, AScriptArrivesAsItsCharacters) {
  // The plus sign holds Shift for the next key only, so "+hello" gives "Hello"; {TAB 2} gives two
  // tabs and ~ gives Enter, which XLookupString reports as \r.
  EXPECT_EQ(TypedInto("+hello World {TAB 2}42~"), "Hello World \t\t42\r");
  EXPECT_EQ(pushed_to_, window_);
}

}  // namespace
