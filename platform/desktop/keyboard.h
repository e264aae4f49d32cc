// The keyboard as the program sees it: the state of each key and keys pressed and released on
// the user's behalf. Keys are named by Windows virtual-key codes, the numbers stored hot-keys
// and keystroke scripts use. GUI thread.
#pragma once

#include <cstdint>
#include <optional>

namespace desktop {

using VirtualKey = std::uint16_t;

inline constexpr VirtualKey kVkShift = 0x10;
inline constexpr VirtualKey kVkControl = 0x11;
inline constexpr VirtualKey kVkMenu = 0x12;  // Alt
inline constexpr VirtualKey kVkLeftWin = 0x5B;

enum class KeyDirection { kDown, kUp };

// How the keyboard layout types one character: the key and the modifiers it needs.
struct KeyStroke {
  VirtualKey key = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The key's physical state now, as the whole desktop sees it (not one window's view).
  virtual bool IsKeyDown(VirtualKey key) const = 0;
  // Presses or releases the key as if the user did; the focused window gets it.
  virtual void SendKey(VirtualKey key, KeyDirection direction) = 0;
  // The same with the hardware scan code the event claims; a desktop that has no use for scan
  // codes sends the key alone.
  virtual void SendKeyWithScanCode(VirtualKey key, std::uint8_t scan_code,
                                   KeyDirection direction);

  // The key and modifiers that type a Windows-1252 character; nothing when the layout cannot
  // type it. The default is the US layout, which is what an X server starts with.
  virtual std::optional<KeyStroke> KeyForCharacter(unsigned char character) const;
  // The scan code of a key; 0 when it has none. The default is the US layout's.
  virtual std::uint8_t ScanCodeOfKey(VirtualKey key) const;
  // The key repeat rate as a speed from 0 (about 2.5 a second) to 31 (about 30 a second).
  // The default, for a desktop that cannot say, is the usual setting, 31.
  virtual int RepeatSpeed() const;
};

}  // namespace desktop
