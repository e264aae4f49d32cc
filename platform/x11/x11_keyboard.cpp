/*
 * Reads and changes key state on an X display for callers that speak in Windows virtual keys.
 * KeySymsOfVirtualKey turns a virtual key into X key symbols, and the server's keyboard mapping
 * turns those into key codes. IsKeyDown accepts any of the symbols, while SendKey uses the first
 * alone, so the order of the symbols matters.
 */
#include "x11_keyboard.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <stdexcept>

namespace x11 {
namespace {

// One row of the lookup table. For a generic modifier, first is the left key, the one SendKey
// presses, and second is the right key, which IsKeyDown looks at as well.
struct KeyMapping {
  desktop::VirtualKey key;
  KeySym first;
  KeySym second;  // NoSymbol when the key has one
};

// Windows virtual-key codes of the keys the program presses or asks about.
constexpr KeyMapping kKeyMappings[] = {
    {0x08, XK_BackSpace, NoSymbol}, {0x09, XK_Tab, NoSymbol},
    {0x0D, XK_Return, NoSymbol},    {desktop::kVkShift, XK_Shift_L, XK_Shift_R},
    {desktop::kVkControl, XK_Control_L, XK_Control_R},
    {desktop::kVkMenu, XK_Alt_L, XK_Alt_R},
    {0x13, XK_Pause, NoSymbol},     {0x14, XK_Caps_Lock, NoSymbol},
    {0x1B, XK_Escape, NoSymbol},    {0x20, XK_space, NoSymbol},
    {0x21, XK_Prior, NoSymbol},     {0x22, XK_Next, NoSymbol},
    {0x23, XK_End, NoSymbol},       {0x24, XK_Home, NoSymbol},
    {0x25, XK_Left, NoSymbol},      {0x26, XK_Up, NoSymbol},
    {0x27, XK_Right, NoSymbol},     {0x28, XK_Down, NoSymbol},
    {0x2D, XK_Insert, NoSymbol},    {0x2E, XK_Delete, NoSymbol},
    {desktop::kVkLeftWin, XK_Super_L, NoSymbol}, {0x5C, XK_Super_R, NoSymbol},
    {desktop::kVkLeftShift, XK_Shift_L, NoSymbol},
    {desktop::kVkRightShift, XK_Shift_R, NoSymbol},
    {desktop::kVkLeftControl, XK_Control_L, NoSymbol},
    {desktop::kVkRightControl, XK_Control_R, NoSymbol},
    {desktop::kVkLeftMenu, XK_Alt_L, NoSymbol},
    {desktop::kVkRightMenu, XK_Alt_R, NoSymbol},
    {0x2C, XK_Print, NoSymbol},     {0x5D, XK_Menu, NoSymbol},
    {0x90, XK_Num_Lock, NoSymbol},  {0x91, XK_Scroll_Lock, NoSymbol},
    // The US layout's punctuation keys, by their unshifted symbol.
    {0xBA, XK_semicolon, NoSymbol}, {0xBB, XK_equal, NoSymbol},
    {0xBC, XK_comma, NoSymbol},     {0xBD, XK_minus, NoSymbol},
    {0xBE, XK_period, NoSymbol},    {0xBF, XK_slash, NoSymbol},
    {0xC0, XK_grave, NoSymbol},     {0xDB, XK_bracketleft, NoSymbol},
    {0xDC, XK_backslash, NoSymbol}, {0xDD, XK_bracketright, NoSymbol},
    {0xDE, XK_apostrophe, NoSymbol},
    // The numeric keypad's operators (its digits follow below).
    {0x6A, XK_KP_Multiply, NoSymbol}, {0x6B, XK_KP_Add, NoSymbol},
    {0x6C, XK_KP_Separator, NoSymbol}, {0x6D, XK_KP_Subtract, NoSymbol},
    {0x6E, XK_KP_Decimal, NoSymbol},  {0x6F, XK_KP_Divide, NoSymbol},
};

constexpr desktop::VirtualKey kVkNumpad0 = 0x60;
constexpr desktop::VirtualKey kVkNumpad9 = 0x69;

constexpr desktop::VirtualKey kVkF1 = 0x70;
constexpr desktop::VirtualKey kVkF24 = 0x87;

}  // namespace

std::vector<KeySym> KeySymsOfVirtualKey(desktop::VirtualKey key) {
  // Virtual keys of digits and letters equal their ASCII codes, and the X symbols run in the same
  // order, so the offset carries over: 'C' is 'A' + 2 and gives XK_a + 2, which is XK_c. The
  // lower-case symbol stands for the key without Shift.
  if (key >= '0' && key <= '9') return {static_cast<KeySym>(XK_0 + (key - '0'))};
  if (key >= 'A' && key <= 'Z') return {static_cast<KeySym>(XK_a + (key - 'A'))};
  // The same offset rule: 0x74 lies 4 above kVkF1 and gives XK_F1 + 4, which is XK_F5.
  if (key >= kVkF1 && key <= kVkF24) return {static_cast<KeySym>(XK_F1 + (key - kVkF1))};
  // The keypad's digits, for Alt held over keypad digits as much as for plain typing.
  if (key >= kVkNumpad0 && key <= kVkNumpad9) {
    return {static_cast<KeySym>(XK_KP_0 + (key - kVkNumpad0))};
  }
  for (const KeyMapping& mapping : kKeyMappings) {
    if (mapping.key != key) continue;
    if (mapping.second == NoSymbol) return {mapping.first};
    return {mapping.first, mapping.second};
  }
  // An empty list tells callers that the key is unknown; they must check for it before they take
  // the first symbol.
  return {};
}

// Only a reference to the connection is kept, so the connection must outlive the keyboard. XTest
// is looked for here because SendKey has no way to report that it is absent.
X11Keyboard::X11Keyboard(const Connection& connection) : connection_(connection) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(connection_.display(), &event_base, &error_base, &major, &minor)) {
    throw std::runtime_error("The X server has no XTest extension: keys cannot be sent");
  }
}

bool X11Keyboard::IsKeyDown(desktop::VirtualKey key) const {
  // The server fills 32 bytes with one bit for each key code from 0 to 255, set while that key is
  // down.
  std::array<char, 32> keymap{};
  XQueryKeymap(connection_.display(), keymap.data());
  for (KeySym symbol : KeySymsOfVirtualKey(key)) {
    const KeyCode code = XKeysymToKeycode(connection_.display(), symbol);
    // Key code 50 is byte 6, bit 2 (50 = 6 * 8 + 2). Code 0 means that no key of this keyboard
    // carries the symbol, so its bit must not be read.
    if (code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0) return true;
  }
  return false;
}

void X11Keyboard::SendKey(desktop::VirtualKey key, desktop::KeyDirection direction) {
  const std::vector<KeySym> symbols = KeySymsOfVirtualKey(key);
  if (symbols.empty()) return;
  // The key code names a key and not a character: modifiers already held apply to it, and a caller
  // that wants Shift has to send it separately.
  const KeyCode code = XKeysymToKeycode(connection_.display(), symbols.front());
  if (code == 0) return;
  XTestFakeKeyEvent(connection_.display(), code, direction == desktop::KeyDirection::kDown,
                    CurrentTime);
  // The next state query, from any client, must see the change.
  XSync(connection_.display(), False);
}

}  // namespace x11
