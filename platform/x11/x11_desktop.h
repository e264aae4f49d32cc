// The real Linux desktop on an X display: keyboard (XTest), screen (XRandR, EWMH work areas,
// Xft.dpi) and windows (EWMH with a fallback for a display without a window manager). X has
// no conversations between programs of the kind browsers once answered, so the conversation
// client never gets an answer. The clipboard comes with its own backend. GUI thread; this
// header keeps Xlib to the backend.
#pragma once

#include <memory>
#include <string>

#include "platform/desktop/dde_client.h"
#include "platform/desktop/keyboard.h"
#include "platform/desktop/screen.h"
#include "platform/desktop/window_system.h"

namespace x11 {

class X11Desktop {
 public:
  // An empty name means $DISPLAY. Throws std::runtime_error when the display cannot be opened
  // or lacks the XTest extension.
  explicit X11Desktop(const std::string& display_name = "");
  ~X11Desktop();
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  desktop::Keyboard& keyboard();
  desktop::Screen& screen();
  desktop::WindowSystem& windows();
  desktop::DdeClient& dde();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace x11
