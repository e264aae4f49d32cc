// System-wide hotkeys: the program registers key combinations with the desktop and hears of
// each press on the GUI thread. A hotkey value holds the virtual key in bits 0-7 and the
// modifiers Shift 0x2000, Ctrl 0x4000, Alt 0x8000 and Win 0x10000; 0 is no hotkey. GUI thread.
#pragma once

#include <cstdint>
#include <functional>

namespace desktop {

using HotKeyValue = std::uint32_t;
// Registration ids are 16-bit; 0 means "not registered".
using HotKeyId = std::uint16_t;

inline constexpr HotKeyValue kHotKeyShift = 0x2000;
inline constexpr HotKeyValue kHotKeyCtrl = 0x4000;
inline constexpr HotKeyValue kHotKeyAlt = 0x8000;
inline constexpr HotKeyValue kHotKeyWin = 0x10000;
inline constexpr HotKeyValue kHotKeyKeyMask = 0xFF;
inline constexpr HotKeyValue kHotKeyModifierMask = kHotKeyShift | kHotKeyCtrl | kHotKeyAlt | kHotKeyWin;

// The value as the desktop registers it: the key and the four modifiers, nothing else.
constexpr HotKeyValue NormalizeHotKey(HotKeyValue value) {
  return value & (kHotKeyKeyMask | kHotKeyModifierMask);
}

class THotKeyManager {
 public:
  // The pressed value (in the encoding above) and its registration id.
  using THotKeyPressed = std::function<void(HotKeyValue value, HotKeyId id)>;

  virtual ~THotKeyManager() = default;

  // Registers the value system-wide; its id, or 0 when the desktop refuses it (another program
  // holds the combination, the program holds it already, or the key has no key on this
  // keyboard).
  virtual HotKeyId AddHotKey(HotKeyValue value) = 0;
  // Unregisters every hotkey; presses already on their way are dropped.
  virtual void ClearHotKeys() = 0;

  // Fires on the GUI thread's loop, once per press of a registered hotkey.
  THotKeyPressed OnHotKeyPressed;
};

}  // namespace desktop
