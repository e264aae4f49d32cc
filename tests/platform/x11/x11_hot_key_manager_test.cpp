// Hotkeys on an X display: a registration grabs the key on the root window with its NumLock
// and CapsLock variants, a combination another client holds is refused, a press typed through
// XTest reaches OnHotKeyPressed from the message loop, and clearing gives the keys back.
#include "platform/x11/x11_hot_key_manager.h"

#include "x11_test_display.h"  // first: GoogleTest before Xlib

#include <X11/keysym.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/classlib/message_loop.h"
#include "platform/desktop/keyboard.h"
#include "platform/x11/x11_desktop.h"

namespace {

constexpr desktop::HotKeyValue kCtrlAltQ = desktop::kHotKeyCtrl | desktop::kHotKeyAlt | 'Q';
constexpr desktop::HotKeyValue kCtrlAltZ = desktop::kHotKeyCtrl | desktop::kHotKeyAlt | 'Z';

int g_other_client_error = 0;
int RecordOtherClientError(Display*, XErrorEvent* event) {
  g_other_client_error = event->error_code;
  return 0;
}

class X11HotKeyManagerTest : public testing_support::X11TestDisplay {
 protected:
  // Whether the test's own client may grab the key with these modifiers on the root (it lets
  // the grab go again at once).
  bool OtherClientCanGrab(unsigned long keysym, unsigned modifiers) {
    const KeyCode code = XKeysymToKeycode(display(), keysym);
    XSync(display(), False);
    g_other_client_error = 0;
    auto* previous = XSetErrorHandler(RecordOtherClientError);
    XGrabKey(display(), code, modifiers, root(), False, GrabModeAsync, GrabModeAsync);
    XSync(display(), False);
    const bool granted = g_other_client_error == 0;
    if (granted) XUngrabKey(display(), code, modifiers, root());
    XSync(display(), False);
    XSetErrorHandler(previous);
    return granted;
  }
  void RunLoopUntil(const std::vector<desktop::HotKeyValue>& presses, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (presses.size() < count && std::chrono::steady_clock::now() < deadline) {
      loop_.ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void TypeCtrlAlt(desktop::Keyboard& keyboard, desktop::VirtualKey key) {
    using desktop::KeyDirection;
    keyboard.SendKey(desktop::kVkControl, KeyDirection::kDown);
    keyboard.SendKey(desktop::kVkMenu, KeyDirection::kDown);
    keyboard.SendKey(key, KeyDirection::kDown);
    keyboard.SendKey(key, KeyDirection::kUp);
    keyboard.SendKey(desktop::kVkMenu, KeyDirection::kUp);
    keyboard.SendKey(desktop::kVkControl, KeyDirection::kUp);
  }

  classlib::MessageLoop loop_;
};

TEST_F(X11HotKeyManagerTest, RegistrationGrabsTheKeyWithItsLockVariants) {
  x11::X11HotKeyManager manager(display_name(), loop_);
  const desktop::HotKeyId id = manager.AddHotKey(kCtrlAltQ);
  EXPECT_NE(id, 0);
  const struct {
    const char* name;
    unsigned modifiers;
  } rows[] = {
      {"plain", ControlMask | Mod1Mask},
      {"CapsLock", ControlMask | Mod1Mask | LockMask},
      {"NumLock", ControlMask | Mod1Mask | Mod2Mask},
      {"both", ControlMask | Mod1Mask | Mod2Mask | LockMask},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(OtherClientCanGrab(XK_q, row.modifiers));
  }
  // Another modifier set is another combination.
  EXPECT_TRUE(OtherClientCanGrab(XK_q, ControlMask));
  // The program holds it already: a second registration is refused, the first stays.
  EXPECT_EQ(manager.AddHotKey(kCtrlAltQ), 0);
  manager.ClearHotKeys();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(OtherClientCanGrab(XK_q, row.modifiers));
  }
  // Ids are not reused after a clear.
  const desktop::HotKeyId again = manager.AddHotKey(kCtrlAltQ);
  EXPECT_NE(again, 0);
  EXPECT_NE(again, id);
}

TEST_F(X11HotKeyManagerTest, CombinationAnotherClientHoldsIsRefused) {
  const KeyCode z = XKeysymToKeycode(display(), XK_z);
  XGrabKey(display(), z, ControlMask | Mod1Mask | Mod2Mask, root(), False, GrabModeAsync,
           GrabModeAsync);
  XSync(display(), False);
  x11::X11HotKeyManager manager(display_name(), loop_);
  EXPECT_EQ(manager.AddHotKey(kCtrlAltZ), 0);
  // Nothing of the refused registration is left behind: the other variants are free.
  EXPECT_TRUE(OtherClientCanGrab(XK_z, ControlMask | Mod1Mask));
  XUngrabKey(display(), z, ControlMask | Mod1Mask | Mod2Mask, root());
  XSync(display(), False);
  EXPECT_NE(manager.AddHotKey(kCtrlAltZ), 0);
  // A value whose key has no X key is refused.
  EXPECT_EQ(manager.AddHotKey(desktop::kHotKeyCtrl | 0xFF), 0);
}

TEST_F(X11HotKeyManagerTest, PressReachesTheHandlerFromTheLoop) {
  x11::X11HotKeyManager manager(display_name(), loop_);
  std::vector<desktop::HotKeyValue> presses;
  std::vector<desktop::HotKeyId> ids;
  manager.OnHotKeyPressed = [&](desktop::HotKeyValue value, desktop::HotKeyId id) {
    EXPECT_TRUE(loop_.IsLoopThread());
    presses.push_back(value);
    ids.push_back(id);
  };
  const desktop::HotKeyId q = manager.AddHotKey(kCtrlAltQ);
  const desktop::HotKeyId shift_f5 = manager.AddHotKey(desktop::kHotKeyShift | 0x74);
  ASSERT_NE(q, 0);
  ASSERT_NE(shift_f5, 0);
  x11::X11Desktop typist(display_name());
  TypeCtrlAlt(typist.keyboard(), 'Q');
  RunLoopUntil(presses, 1);
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0], kCtrlAltQ);
  EXPECT_EQ(ids[0], q);
  typist.keyboard().SendKey(desktop::kVkShift, desktop::KeyDirection::kDown);
  typist.keyboard().SendKey(0x74, desktop::KeyDirection::kDown);
  typist.keyboard().SendKey(0x74, desktop::KeyDirection::kUp);
  typist.keyboard().SendKey(desktop::kVkShift, desktop::KeyDirection::kUp);
  RunLoopUntil(presses, 2);
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses[1], desktop::kHotKeyShift | 0x74);
  EXPECT_EQ(ids[1], shift_f5);
  // After a clear the keys go to the front window again.
  manager.ClearHotKeys();
  TypeCtrlAlt(typist.keyboard(), 'Q');
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) {
    loop_.ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(presses.size(), 2u);
}

}  // namespace
