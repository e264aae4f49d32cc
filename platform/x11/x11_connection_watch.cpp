#include "platform/x11/x11_connection_watch.h"

namespace x11 {

ConnectionWatch::ConnectionWatch(Display* display, classlib::MessageLoop& loop,
                                 std::function<void()> drain)
    : loop_(loop), fd_(ConnectionNumber(display)) {
  loop_.WatchDescriptor(fd_, std::move(drain), [display] {
    // A request still held in the output buffer would get no answer while the loop sleeps;
    // an empty buffer costs no system call, and QueuedAlready reads nothing.
    XFlush(display);
    return XEventsQueued(display, QueuedAlready) > 0;
  });
  // Requests made before the watch began may have queued events already, or may still wait
  // in the output buffer for a flush that nothing else would make.
  XFlush(display);
}

ConnectionWatch::~ConnectionWatch() { loop_.UnwatchDescriptor(fd_); }

}  // namespace x11
