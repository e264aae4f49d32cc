// The keyboard of an X display: key state from the server's keymap, key presses injected
// through the XTest extension. Windows virtual keys map to X key symbols (a generic modifier
// such as Ctrl counts as down when either its left or right key is, and sending it presses or
// releases its left key). Internal to the backend.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/desktop/keyboard.h"
#include "x11_connection.h"

namespace x11 {

// The X key symbols of a virtual key, the one that is pressed first; empty when unknown.
std::vector<KeySym> KeySymsOfVirtualKey(desktop::VirtualKey key);

class X11Keyboard : public desktop::Keyboard {
 public:
  // Throws std::runtime_error when the server lacks the XTest extension.
  explicit X11Keyboard(const Connection& connection);

  bool IsKeyDown(desktop::VirtualKey key) const override;
  // Unknown keys and keys without a key code on this keyboard are ignored.
  void SendKey(desktop::VirtualKey key, desktop::KeyDirection direction) override;

 private:
  const Connection& connection_;
};

}  // namespace x11
