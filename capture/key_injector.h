// Simulated key presses for one keystroke-script push: the four held-modifier flags (Shift,
// Ctrl, Alt, and Ctrl with Alt together), modifier presses that do nothing when already held,
// characters typed through the keyboard layout with the modifiers they need, and the target
// window brought back to the front before every event while tracking is on. GUI thread.
#pragma once

#include <array>
#include <cstdint>

#include "capture/key_names.h"
#include "platform/desktop/keyboard.h"
#include "platform/desktop/window_system.h"

namespace capture {

class KeyInjector {
 public:
  // windows may be null (no target to track).
  KeyInjector(desktop::Keyboard& keyboard, desktop::WindowSystem* windows,
              desktop::WindowHandle target, bool tracking);

  // A key-down unless the flag is set already, which it then is.
  void Press(ScriptModifier modifier);
  // A key-up only when the flag is set, which it then no longer is.
  void Release(ScriptModifier modifier);
  bool IsHeld(ScriptModifier modifier) const { return held_[static_cast<int>(modifier)]; }
  // Shift, Alt, Ctrl with Alt, Ctrl.
  void ReleaseAll();
  // The flags become what the keyboard really holds (Ctrl with Alt when both are down).
  void TakeHeldFromKeyboard();

  // Down then up, with the given scan code or the layout's.
  void TapKey(desktop::VirtualKey key, std::uint8_t scan_code);
  void TapKey(desktop::VirtualKey key);
  // Types one Windows-1252 character through the layout; 0xFB stands for "}". A character the
  // layout cannot type sends nothing.
  void TypeCharacter(unsigned char character);

  const desktop::Keyboard& keyboard() const { return keyboard_; }

 private:
  void Send(desktop::VirtualKey key, std::uint8_t scan_code, desktop::KeyDirection direction);
  void SendModifierKey(desktop::VirtualKey key, desktop::KeyDirection direction);

  desktop::Keyboard& keyboard_;
  desktop::WindowSystem* windows_;
  desktop::WindowHandle target_;
  bool tracking_;
  std::array<bool, 4> held_{};
};

}  // namespace capture
