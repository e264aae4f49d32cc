#include "platform/x11/x11_foreground_watch.h"

#include <X11/Xlib.h>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_connection_watch.h"

namespace x11 {

struct X11ForegroundWatch::State {
  State(const std::string& display_name, classlib::MessageLoop& loop_in)
      : connection(display_name), loop(loop_in) {}

  Connection connection;
  classlib::MessageLoop& loop;
  Atom active_window = None;
  std::function<void()> on_change;
  std::unique_ptr<ConnectionWatch> watch;
};

X11ForegroundWatch::X11ForegroundWatch(const std::string& display_name, classlib::MessageLoop& loop)
    : state_(std::make_unique<State>(display_name, loop)) {
  State& s = *state_;
  s.active_window = s.connection.Intern("_NET_ACTIVE_WINDOW");
  // Other programs may watch the root's properties too: selecting input adds to theirs.
  XSelectInput(s.connection.display(), s.connection.root(), PropertyChangeMask);
  // Waits until the server has the selection: a change made right after the watch begins (by
  // any client) is then seen, not lost to a request still on its way.
  XSync(s.connection.display(), False);
  s.watch = std::make_unique<ConnectionWatch>(s.connection.display(), loop,
                                              [this] { ProcessEvents(); });
}

X11ForegroundWatch::~X11ForegroundWatch() = default;

void X11ForegroundWatch::SetForegroundChangeHandler(std::function<void()> handler) {
  state_->on_change = std::move(handler);
}

bool X11ForegroundWatch::AnnouncesEveryChange() { return HasEwmhWindowManager(state_->connection); }

void X11ForegroundWatch::ProcessEvents() {
  State& s = *state_;
  Display* display = s.connection.display();
  bool changed = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == PropertyNotify && event.xproperty.atom == s.active_window) changed = true;
  }
  // A burst of changes between two looks is one change: the handler asks what is in front now.
  if (changed && s.on_change) s.on_change();
}

}  // namespace x11
