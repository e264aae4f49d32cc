// System-wide hotkeys on an X display: each registration grabs its key on the root window
// (XGrabKey) together with its NumLock and CapsLock variants, so the hotkey works whatever
// the lock keys show; a combination another client grabbed already is refused (BadAccess).
// Its own connection, served by the message loop as its events arrive; presses are posted to
// the loop. GUI thread; this header keeps Xlib to the backend.
#pragma once

#include <memory>
#include <string>

#include "platform/classlib/message_loop.h"
#include "platform/desktop/hot_key_manager.h"

namespace x11 {

class X11HotKeyManager final : public desktop::THotKeyManager {
 public:
  // An empty name means $DISPLAY. The loop must outlive the manager. Throws
  // std::runtime_error when the display cannot be opened.
  explicit X11HotKeyManager(const std::string& display_name,
                            classlib::MessageLoop& loop = classlib::MainLoop());
  ~X11HotKeyManager() override;
  X11HotKeyManager(const X11HotKeyManager&) = delete;
  X11HotKeyManager& operator=(const X11HotKeyManager&) = delete;

  desktop::HotKeyId AddHotKey(desktop::HotKeyValue value) override;
  void ClearHotKeys() override;
  // Reads the key events that wait and posts a press for each registered one; the loop calls
  // it when the connection has events.
  void ProcessEvents();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace x11
