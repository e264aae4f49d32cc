// The keyboard as the program sees it: the state of each key and keys pressed and released on
// the user's behalf. Keys are named by Windows virtual-key codes, the numbers stored hot-keys
// and keystroke scripts use. GUI thread.
#pragma once

#include <cstdint>

namespace desktop {

using VirtualKey = std::uint16_t;

inline constexpr VirtualKey kVkShift = 0x10;
inline constexpr VirtualKey kVkControl = 0x11;
inline constexpr VirtualKey kVkMenu = 0x12;  // Alt
inline constexpr VirtualKey kVkLeftWin = 0x5B;
// The two keys of each modifier. A modifier counts as down when either of its keys is; sending
// the modifier itself presses or releases its left key, so a right-hand key that is held must
// be released and pressed again by its own code.
inline constexpr VirtualKey kVkLeftShift = 0xA0;
inline constexpr VirtualKey kVkRightShift = 0xA1;
inline constexpr VirtualKey kVkLeftControl = 0xA2;
inline constexpr VirtualKey kVkRightControl = 0xA3;
inline constexpr VirtualKey kVkLeftMenu = 0xA4;
inline constexpr VirtualKey kVkRightMenu = 0xA5;

enum class KeyDirection { kDown, kUp };

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The key's physical state now, as the whole desktop sees it (not one window's view).
  virtual bool IsKeyDown(VirtualKey key) const = 0;
  // Presses or releases the key as if the user did; the focused window gets it.
  virtual void SendKey(VirtualKey key, KeyDirection direction) = 0;
};

}  // namespace desktop
