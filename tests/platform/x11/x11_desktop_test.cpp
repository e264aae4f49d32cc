/*
 * Checks the X11 desktop layer against a running X server. The fixture's own connection plays the
 * other side: it makes windows, sets properties, warps the pointer and asks the server which keys
 * are down, while an `x11::X11Desktop` opened on the same display name has to report or cause the
 * matching state. Keyboard tests run the other way round, pressing keys through the desktop and
 * reading them back from the server. Root properties and monitors belong to the server and not to
 * a connection, so tests that set them take them away at their end. The last two tests need no
 * display and do without the fixture.
 */
#include "platform/x11/x11_desktop.h"

#include "x11_test_display.h"  // first: GoogleTest before Xlib

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/x11/x11_pointer.h"
#include "platform/x11/x11_screen.h"
#include "util/kv_modifier_keys.h"
#include "util/kv_window_helpers.h"

namespace {

using desktop::Rect;

// The fixture has the same name as the class under test, so test bodies must write
// `x11::X11Desktop` to get the real one; the bare name means the fixture.
class X11Desktop : public testing_support::X11TestDisplay {};

TEST_F(X11Desktop, ForcedCtrlAndRestoredShiftAreSeenByTheServer) {
  x11::X11Desktop desk(display_name());
  desk.keyboard().SendKey(desktop::kVkShift, desktop::KeyDirection::kDown);
  ASSERT_TRUE(ServerSaysKeyIsDown(XK_Shift_L));
  try {
    // While this object lives, Ctrl is down and the held Shift is up, so the application would see
    // plain Ctrl combinations. Its destructor puts back what it changed.
    util::ScopedForcedControl forced(desk.keyboard());
    EXPECT_TRUE(ServerSaysKeyIsDown(XK_Control_L));
    EXPECT_FALSE(ServerSaysKeyIsDown(XK_Shift_L));
    EXPECT_TRUE(desk.keyboard().IsKeyDown(desktop::kVkControl));
    // Leaves the scope by an exception, so the checks after the handler show that stack unwinding
    // alone releases Ctrl and presses Shift again.
    throw std::runtime_error("the paste failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(ServerSaysKeyIsDown(XK_Control_L));
  EXPECT_TRUE(ServerSaysKeyIsDown(XK_Shift_L));
  // The test pressed Shift itself, so it has to release it; the key state lives in the server and
  // would outlast this block.
  desk.keyboard().SendKey(desktop::kVkShift, desktop::KeyDirection::kUp);
  EXPECT_FALSE(desk.keyboard().IsKeyDown(desktop::kVkShift));
}

// The server reports each side of a modifier on its own: a held right-hand key must be the key
// that is released, and the one pressed again afterwards.
TEST_F(X11Desktop, AHeldRightHandModifierIsReleasedAndRestoredAsItself) {
  struct Case {
    const char* name;
    desktop::VirtualKey key;
    KeySym symbol;
  };
  const Case cases[] = {
      {"right Shift", desktop::kVkRightShift, XK_Shift_R},
      {"right Ctrl", desktop::kVkRightControl, XK_Control_R},
      {"right Alt", desktop::kVkRightMenu, XK_Alt_R},
  };
  x11::X11Desktop desk(display_name());
  desktop::Keyboard& keyboard = desk.keyboard();
  // True as soon as one of the symbols is down, so EXPECT_FALSE on it means that none of them is.
  const auto any_down = [&](std::initializer_list<KeySym> symbols) {
    for (KeySym symbol : symbols) {
      if (ServerSaysKeyIsDown(symbol)) return true;
    }
    return false;
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    keyboard.SendKey(row.key, desktop::KeyDirection::kDown);
    ASSERT_TRUE(ServerSaysKeyIsDown(row.symbol));
    {
      util::ScopedForcedControl forced(keyboard);
      // Either side will do here: in the right Ctrl row a Ctrl key is already held, and the check
      // leaves open which one serves as the forced one.
      EXPECT_TRUE(any_down({XK_Control_L, XK_Control_R}));
      EXPECT_FALSE(any_down({XK_Shift_L, XK_Shift_R, XK_Alt_L, XK_Alt_R}));
    }
    EXPECT_TRUE(ServerSaysKeyIsDown(row.symbol));
    // Holds for the right Ctrl row too: restoring the modifier as the left key would pass a check
    // for "some Ctrl" but fails here.
    EXPECT_FALSE(ServerSaysKeyIsDown(XK_Control_L));
    {
      // Unlike the forced Ctrl above, this guard leaves no modifier down on either side, and the
      // held key must come back when it ends.
      util::ScopedReleasedModifiers released(keyboard);
      EXPECT_FALSE(any_down({XK_Control_L, XK_Control_R, XK_Shift_L, XK_Shift_R, XK_Alt_L,
                             XK_Alt_R}));
    }
    EXPECT_TRUE(ServerSaysKeyIsDown(row.symbol));
    // The rows share one keyboard, so a key left down would spoil the next row's checks.
    keyboard.SendKey(row.key, desktop::KeyDirection::kUp);
    EXPECT_FALSE(any_down({XK_Control_L, XK_Control_R, XK_Shift_L, XK_Shift_R, XK_Alt_L,
                           XK_Alt_R}));
  }
}

TEST_F(X11Desktop, BringingAWindowToTheFrontWithoutAWindowManager) {
  x11::X11Desktop desk(display_name());
  const Window first = MakeWindow(10, 10);
  const Window second = MakeWindow(50, 50);
  Kvb_BringFormToFront(desk.windows(), first, false);
  EXPECT_EQ(desk.windows().ForegroundWindow(), first);
  Kvb_BringFormToFront(desk.windows(), second, false);
  EXPECT_EQ(desk.windows().ForegroundWindow(), second);
  Kvb_BringFormToFront(desk.windows(), first, false);
  EXPECT_EQ(desk.windows().ForegroundWindow(), first);
  // The list starts with the topmost window, so raising must change the stacking order as well as
  // the focus.
  EXPECT_EQ(desk.windows().TopLevelWindows().front(), first);

  // A window that is not shown cannot take the focus: refused, and nothing changes.
  const Window hidden = XCreateSimpleWindow(display(), root(), 0, 0, 10, 10, 0, 0, 0);
  // The window was made on the test's connection; the server must have handled that before the
  // desktop names the window on its own connection.
  XSync(display(), False);
  EXPECT_FALSE(desk.windows().SetForegroundWindow(hidden));
  EXPECT_EQ(desk.windows().ForegroundWindow(), first);
}

// The window under the pointer is the topmost one there, as the pointer moves.
TEST_F(X11Desktop, TheWindowUnderThePointer) {
  x11::X11Desktop desk(display_name());
  const Window lower = MakeWindow(10, 10);
  const Window upper = MakeWindow(110, 60);  // overlaps the lower one's corner
  x11::X11Pointer pointer(display_name());
  const struct {
    int x, y;
    Window expected;
  } rows[] = {{30, 30, lower}, {150, 80, upper}, {250, 140, upper}, {60, 90, lower}};
  // The last row goes back to the lower window, so an answer remembered from an earlier move would
  // fail.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
    pointer.MoveTo(row.x, row.y);
    EXPECT_EQ(desk.windows().WindowUnderPointer(), row.expected);
  }
}

// Plays the part of an EWMH window manager on the test's connection: it owns the root's
// redirection, answers activation requests by setting _NET_ACTIVE_WINDOW.
TEST_F(X11Desktop, WithAWindowManagerActivationIsAskedOfIt) {
  const Window check = MakeWindow(0, 0);
  // Xlib takes 32-bit property items as an array of long, whatever the width of long, so window
  // ids are copied into one before they are set.
  const long check_id = static_cast<long>(check);
  SetProperty(check, "_NET_SUPPORTING_WM_CHECK", "WINDOW", 32, &check_id, 1);
  // EWMH announces a manager by a pair: the root's property names a window, and that window's
  // property names itself. Setting only one of them would not make a valid announcement.
  SetProperty(root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW", 32, &check_id, 1);
  // With this mask the test's connection receives the client messages that are sent to the root
  // for a window manager.
  XSelectInput(display(), root(), SubstructureRedirectMask);
  XSync(display(), False);
  const Window target = MakeWindow(30, 30);  // no manager maps it: it is mapped by itself

  x11::X11Desktop desk(display_name());
  // Success here means that the request was made, not that the window is active: the manager's
  // answer comes from this same thread, further down.
  EXPECT_TRUE(desk.windows().SetForegroundWindow(target));
  XEvent event{};
  const Atom active = XInternAtom(display(), "_NET_ACTIVE_WINDOW", False);
  // XNextEvent blocks until something arrives and may hand over other events first; they are
  // dropped until the activation request turns up.
  while (true) {
    XNextEvent(display(), &event);
    if (event.type == ClientMessage && event.xclient.message_type == active) break;
  }
  EXPECT_EQ(event.xclient.window, target);
  // The source indication of the EWMH request: 2 stands for a pager or another direct user action,
  // 1 for an ordinary application.
  EXPECT_EQ(event.xclient.data.l[0], 2);
  const long target_id = static_cast<long>(target);
  SetProperty(root(), "_NET_ACTIVE_WINDOW", "WINDOW", 32, &target_id, 1);
  EXPECT_EQ(desk.windows().ForegroundWindow(), target);

  DeleteProperty(root(), "_NET_SUPPORTING_WM_CHECK");
  DeleteProperty(root(), "_NET_ACTIVE_WINDOW");
}

// _NET_ACTIVE_WINDOW of 0, or of a window that is gone (a surface X never sees), names no
// front window.
TEST_F(X11Desktop, AnActiveWindowThatNamesNoWindowIsNoFrontWindow) {
  const Window check = MakeWindow(0, 0);
  const long check_id = static_cast<long>(check);
  SetProperty(check, "_NET_SUPPORTING_WM_CHECK", "WINDOW", 32, &check_id, 1);
  SetProperty(root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW", 32, &check_id, 1);
  const Window gone = MakeWindow(30, 30);
  // The id stays a plausible number after the window is destroyed, so the desktop has to find out
  // that nothing is behind it.
  XDestroyWindow(display(), gone);
  const Window shown = MakeWindow(60, 60);
  x11::X11Desktop desk(display_name());
  const struct {
    const char* name;
    long active;
    desktop::WindowHandle expected;
  } cases[] = {
      {"a window", static_cast<long>(shown), shown},
      {"zero", 0, desktop::kNoWindow},
      {"a window that is gone", static_cast<long>(gone), desktop::kNoWindow},
  };
  // One desktop serves all rows, so each answer must follow the property's present value. The
  // valid window comes first, and the later rows must not fall back to it.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    SetProperty(root(), "_NET_ACTIVE_WINDOW", "WINDOW", 32, &row.active, 1);
    XSync(display(), False);
    EXPECT_EQ(desk.windows().ForegroundWindow(), row.expected);
  }
  DeleteProperty(root(), "_NET_SUPPORTING_WM_CHECK");
  DeleteProperty(root(), "_NET_ACTIVE_WINDOW");
}

// A manager that keeps no stacking list (Weston's for XWayland) frames each client in a window
// of its own: the top-level windows are the clients, found by the WM_STATE the manager sets.
TEST_F(X11Desktop, AFramedClientIsTheTopLevelWindowWithoutAStackingList) {
  const Window frame = MakeWindow(20, 20);
  const Window decoration = MakeWindow(0, 0, frame);
  const Window client = MakeWindow(0, 20, frame);
  // WM_STATE holds two items, the state and the icon window. Only the client gets it, which is
  // what sets it apart from the decoration beside it in the frame.
  const long normal_state[] = {NormalState, None};
  SetProperty(client, "WM_STATE", "WM_STATE", 32, normal_state, 2);
  SetUtf8Property(client, "_NET_WM_NAME", "Framed client");
  // Has no WM_STATE in it or below it, yet must still be listed, as itself.
  const Window unmanaged = MakeWindow(300, 300);
  XSync(display(), False);

  x11::X11Desktop desk(display_name());
  const std::vector<desktop::WindowHandle> windows = desk.windows().TopLevelWindows();
  EXPECT_NE(std::ranges::find(windows, client), windows.end());
  EXPECT_EQ(std::ranges::find(windows, frame), windows.end());
  EXPECT_EQ(std::ranges::find(windows, decoration), windows.end());
  EXPECT_NE(std::ranges::find(windows, unmanaged), windows.end());
  EXPECT_EQ(desk.windows().WindowText(client), "Framed client");
  // Destroying the frame destroys the decoration and the client with it.
  XDestroyWindow(display(), frame);
  XDestroyWindow(display(), unmanaged);
  XSync(display(), False);
}

TEST_F(X11Desktop, TitleProcessAndChildWindows) {
  const Window top = MakeWindow(0, 0);
  SetUtf8Property(top, "_NET_WM_NAME", "Caf\xC3\xA9 \xE2\x82\xAC");
  const long pid = getpid();
  SetProperty(top, "_NET_WM_PID", "CARDINAL", 32, &pid, 1);
  const Window lower = MakeWindow(0, 0, top);
  // Made after its sibling, so it is stacked above it: the walk over the children below starts
  // here and goes down to `lower`.
  const Window upper = MakeWindow(0, 0, top);
  XStoreName(display(), upper, "https://example.org/");
  // The first field is the instance name, the second the class; the search below goes by the
  // class. Xlib declares both as plain char pointers, hence the casts.
  XClassHint hint{const_cast<char*>("omnibox"), const_cast<char*>("Chrome_OmniboxView")};
  XSetClassHint(display(), lower, &hint);
  XSync(display(), False);

  x11::X11Desktop desk(display_name());
  desktop::WindowSystem& windows = desk.windows();
  // Titles come back in the 8-bit code page: the two UTF-8 bytes of the accented letter become E9,
  // the three of the euro sign become 80.
  EXPECT_EQ(windows.WindowText(top), "Caf\xE9 \x80");
  EXPECT_EQ(windows.WindowProcessId(top), getpid());
  // Without _NET_WM_PID the server names the process of the client that made the window.
  EXPECT_EQ(windows.WindowProcessId(upper), getpid());
  EXPECT_EQ(windows.FindChildWindow(top, "Chrome_OmniboxView"), lower);
  EXPECT_EQ(windows.FindChildWindow(top, "Other"), desktop::kNoWindow);
  EXPECT_EQ(windows.FirstChildWindow(top), upper);
  EXPECT_EQ(windows.NextSiblingWindow(upper), lower);
  EXPECT_EQ(windows.NextSiblingWindow(lower), desktop::kNoWindow);
  EXPECT_EQ(windows.WindowText(upper), "https://example.org/");

  // Takes both children along. Questions about the dead id must then give empty answers, not an X
  // error.
  XDestroyWindow(display(), top);
  XSync(display(), False);
  EXPECT_EQ(windows.WindowText(top), "");
  EXPECT_EQ(windows.FirstChildWindow(top), desktop::kNoWindow);
}

// _NET_WM_ICON's entries as the window sets them (longs of 32-bit values); the 2 x 2 entry
// is the smallest that fills 2 pixels.
TEST_F(X11Desktop, WindowIconFromItsIconProperty) {
  const Window top = MakeWindow(0, 0);
  // Each entry is width, height, then its pixels as ARGB: 1 + 1 + 1 items for the blue one and 1 +
  // 1 + 4 for the red one make the 9 passed below. The last pixel, 0x80FF0000, must come out as
  // RGBA 255, 0, 0, 128.
  const long icon[] = {1, 1, 0xFF0000FFL, 2, 2, 0xFFFF0000L, 0xFFFF0000L, 0xFFFF0000L, 0x80FF0000L};
  SetProperty(top, "_NET_WM_ICON", "CARDINAL", 32, icon, 9);
  const Window bare = MakeWindow(0, 0);
  XSync(display(), False);

  x11::X11Desktop desk(display_name());
  const desktop::IconPicture picture = desk.windows().WindowIcon(top, 2);
  ASSERT_EQ(picture.pixels, 2);
  EXPECT_EQ(picture.rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0,
                                                     255, 255, 0, 0, 128}));
  EXPECT_TRUE(desk.windows().WindowIcon(bare, 16).Empty());
  XDestroyWindow(display(), top);
  XSync(display(), False);
  EXPECT_TRUE(desk.windows().WindowIcon(top, 16).Empty()) << "a window that is gone";
}

TEST_F(X11Desktop, MonitorsFromXRandRAndTheWorkArea) {
  XRRMonitorInfo* monitor = XRRAllocateMonitor(display(), 0);
  // Reuses one structure for both monitors; each call sends its present contents to the server.
  const auto define = [&](const char* name, int x, bool primary) {
    monitor->name = XInternAtom(display(), name, False);
    monitor->x = x;
    monitor->y = 0;
    monitor->width = 640;
    monitor->height = 1024;
    monitor->mwidth = 170;
    monitor->mheight = 270;
    monitor->primary = primary;
    XRRSetMonitor(display(), root(), monitor);
  };
  define("LEFT", 0, false);
  // The primary monitor is deliberately not the first one defined, so the fallback for a point
  // outside both cannot pass by just taking the first.
  define("RIGHT", 640, true);
  XFree(monitor);
  // The property holds x, y, width and height for the whole desktop, while Rect holds edges. Cut
  // to the right monitor, 0..1280 by 0..1000 leaves 640, 0, 1280, 1000.
  const long work_area[] = {0, 0, 1280, 1000};
  SetProperty(root(), "_NET_WORKAREA", "CARDINAL", 32, work_area, 4);

  x11::X11Desktop desk(display_name());
  const Rect left{0, 0, 640, 1024};
  const Rect right{640, 0, 1280, 1024};
  EXPECT_EQ(Kvb_GetMonitorRectAt(desk.screen(), 100, 10), left);
  EXPECT_EQ(Kvb_GetMonitorRectAt(desk.screen(), 900, 10), right);
  EXPECT_EQ(Kvb_GetMonitorRectAt(desk.screen(), -50, 10), right);  // the primary one
  bool found_right = false;
  for (const desktop::Monitor& found : desk.screen().Monitors()) {
    if (found.bounds != right) continue;
    found_right = true;
    EXPECT_TRUE(found.primary);
    EXPECT_EQ(found.work_area, (Rect{640, 0, 1280, 1000}));
  }
  EXPECT_TRUE(found_right);

  XRRDeleteMonitor(display(), root(), XInternAtom(display(), "LEFT", False));
  XRRDeleteMonitor(display(), root(), XInternAtom(display(), "RIGHT", False));
  DeleteProperty(root(), "_NET_WORKAREA");
}

TEST_F(X11Desktop, PixelDensityFromXftDpi) {
  {
    x11::X11Desktop desk(display_name());
    EXPECT_EQ(desk.screen().PixelsPerInch(), 96);
  }
  const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t120\n";
  SetProperty(root(), "RESOURCE_MANAGER", "STRING", 8, resources.data(),
              static_cast<int>(resources.size()));
  // Xlib reads RESOURCE_MANAGER when a connection opens, so the new density is looked for through
  // a desktop opened after the property was set. 100 units then scale to 100 * 120 / 96 = 125.
  x11::X11Desktop desk(display_name());
  EXPECT_EQ(desk.screen().PixelsPerInch(), 120);
  EXPECT_EQ(Kvb_ScaleForDpi(desk.screen(), 100), 125);
  DeleteProperty(root(), "RESOURCE_MANAGER");
}

TEST_F(X11Desktop, PointerPositionIsWhereTheServerPutIt) {
  x11::X11Desktop desk(display_name());
  // With the root as destination window the coordinates are absolute, whatever the pointer's
  // earlier position.
  XWarpPointer(display(), None, root(), 0, 0, 0, 0, 317, 211);
  XSync(display(), False);
  EXPECT_EQ(desk.screen().PointerPosition(), (desktop::Point{317, 211}));
}

// A conversation request is still allowed on this platform; it yields no value instead of
// throwing.
TEST_F(X11Desktop, NoBrowserAnswersAConversation) {
  x11::X11Desktop desk(display_name());
  EXPECT_EQ(desk.dde().Request("firefox", "WWW_GetWindowInfo", "0xFFFFFFFF"), std::nullopt);
}

// A failed connection is reported by the constructor, so no desktop object without a display comes
// into being.
TEST(X11DesktopOpen, AMissingDisplayIsAnError) {
  EXPECT_THROW(x11::X11Desktop("qvn-no-such-host:97"), std::runtime_error);
}

TEST(XftDpi, ReadFromTheResourceString) {
  struct Case {
    const char* resources;
    std::optional<std::int32_t> dpi;
  };
  // Blanks around the name and the colon and a trailing carriage return are accepted, and 144.4
  // gives 144. A negative number, a word, a missing value or a longer name that merely begins with
  // Xft.dpi gives no density at all.
  const Case cases[] = {
      {"Xft.dpi:\t96\n", 96},         {"a: b\n  Xft.dpi :  144.4  \r\n", 144},
      {"Xft.dpi:\t-3\n", std::nullopt}, {"Xft.dpi: lots\n", std::nullopt},
      {"Xft.dpix: 120\n", std::nullopt}, {"", std::nullopt},
      {"Xft.dpi:", std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.resources);
    EXPECT_EQ(x11::XftDpiFromResources(row.resources), row.dpi);
  }
}

}  // namespace
