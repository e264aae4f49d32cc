// The front window's changes on an X display. A window manager announces each one by changing
// the root window's _NET_ACTIVE_WINDOW; without one the front window is the input focus, whose
// moves reach the top-level windows (and the root) as focus events that any client may select.
// Its own connection, served by the message loop as its events arrive: no timer.
// GUI thread; this header keeps Xlib to the backend.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/classlib/message_loop.h"
#include "platform/desktop/foreground_watch.h"

namespace x11 {

class X11ForegroundWatch final : public desktop::ForegroundWatch {
 public:
  // An empty name means $DISPLAY. The loop must outlive the watch. Throws std::runtime_error
  // when the display cannot be opened.
  explicit X11ForegroundWatch(const std::string& display_name,
                              classlib::MessageLoop& loop = classlib::MainLoop());
  ~X11ForegroundWatch() override;
  X11ForegroundWatch(const X11ForegroundWatch&) = delete;
  X11ForegroundWatch& operator=(const X11ForegroundWatch&) = delete;

  void SetForegroundChangeHandler(std::function<void()> handler) override;
  // With or without a window manager: the focus events cover the desktop without one.
  bool AnnouncesEveryChange() override;
  // Handles the events that wait; the loop calls it when the connection has some.
  void ProcessEvents();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace x11
