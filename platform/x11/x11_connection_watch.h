// Serves a connection's events from the message loop as they arrive, with no timer: the loop
// watches the connection's socket and counts the events Xlib has already queued (a request
// that waits for its reply reads the events before it) as waiting too, so none sleeps in the
// queue while the loop waits. Internal to the backend; GUI thread.
#pragma once

#include <X11/Xlib.h>

#include <functional>

#include "platform/classlib/message_loop.h"

namespace x11 {

class ConnectionWatch {
 public:
  // drain must handle every event that waits (XPending / XNextEvent until none is left). The
  // loop and the display must outlive the watch.
  ConnectionWatch(Display* display, classlib::MessageLoop& loop, std::function<void()> drain);
  ~ConnectionWatch();
  ConnectionWatch(const ConnectionWatch&) = delete;
  ConnectionWatch& operator=(const ConnectionWatch&) = delete;

 private:
  classlib::MessageLoop& loop_;
  int fd_;
};

}  // namespace x11
