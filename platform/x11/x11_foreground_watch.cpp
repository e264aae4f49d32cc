#include "platform/x11/x11_foreground_watch.h"

#include <X11/Xlib.h>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_connection_watch.h"

namespace x11 {
namespace {

// Focus events on a window of another client. The window may be gone by the time the request
// arrives: the trap keeps that from ending the process.
void WatchFocusOf(Display* display, Window window) {
  ErrorTrap trap(display);
  XSelectInput(display, window, FocusChangeMask);
  trap.Failed();
}

// A window may take the focus before the selection of its focus events reaches the server.
bool HasFocus(Display* display, Window window) {
  Window focus = None;
  int revert_to = 0;
  XGetInputFocus(display, &focus, &revert_to);
  return focus == window;
}

// A keyboard grab (a hot key's, a menu's) lends the focus without moving it.
bool MovesTheFocus(const XFocusChangeEvent& event) {
  return event.mode != NotifyGrab && event.mode != NotifyUngrab;
}

}  // namespace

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
  Display* display = s.connection.display();
  const Window root = s.connection.root();
  s.active_window = s.connection.Intern("_NET_ACTIVE_WINDOW");
  // Other programs may watch the root too: selecting input adds to theirs. The root hears of
  // the focus going to it, to none or to the pointer; new top-level windows are watched as
  // they are made.
  XSelectInput(display, root, PropertyChangeMask | FocusChangeMask | SubstructureNotifyMask);
  Window root_return = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root_return, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count; ++i) WatchFocusOf(display, children[i]);
    if (children != nullptr) XFree(children);
  }
  // Waits until the server has the selection: a change made right after the watch begins (by
  // any client) is then seen, not lost to a request still on its way.
  XSync(display, False);
  s.watch = std::make_unique<ConnectionWatch>(display, loop, [this] { ProcessEvents(); });
}

X11ForegroundWatch::~X11ForegroundWatch() = default;

void X11ForegroundWatch::SetForegroundChangeHandler(std::function<void()> handler) {
  state_->on_change = std::move(handler);
}

bool X11ForegroundWatch::AnnouncesEveryChange() { return true; }

void X11ForegroundWatch::ProcessEvents() {
  State& s = *state_;
  Display* display = s.connection.display();
  bool changed = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case PropertyNotify:
        changed = changed || event.xproperty.atom == s.active_window;
        break;
      case FocusIn:
      case FocusOut:
        changed = changed || MovesTheFocus(event.xfocus);
        break;
      case CreateNotify:
        if (event.xcreatewindow.parent == s.connection.root()) {
          WatchFocusOf(display, event.xcreatewindow.window);
          changed = changed || HasFocus(display, event.xcreatewindow.window);
        }
        break;
      default:
        break;
    }
  }
  // A burst of changes between two looks is one change: the handler asks what is in front now.
  if (changed && s.on_change) s.on_change();
}

}  // namespace x11
