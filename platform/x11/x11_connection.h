// One connection to the X server and the small things every part of the backend asks of it:
// atoms, window properties, and a trap that turns X protocol errors into results instead of
// the default handler's exit. Internal to the backend: this header includes Xlib.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace x11 {

class Connection {
 public:
  // An empty name means $DISPLAY. Throws std::runtime_error when the display cannot be opened.
  explicit Connection(const std::string& display_name);

  Display* display() const { return display_.get(); }
  Window root() const { return DefaultRootWindow(display_.get()); }
  Atom Intern(const char* name) const { return XInternAtom(display_.get(), name, False); }

  // A property of 32-bit items (CARDINAL, WINDOW, ATOM ...) of the given type; nothing when the
  // window lacks it, it has another type or format, or the window is gone.
  std::optional<std::vector<std::uint64_t>> ReadLongs(Window window, Atom property,
                                                      Atom type) const;
  // A property of 8-bit items of the given type, as bytes.
  std::optional<std::string> ReadBytes(Window window, Atom property, Atom type) const;

 private:
  struct Closer {
    void operator()(Display* display) const { XCloseDisplay(display); }
  };
  std::unique_ptr<Display, Closer> display_;
};

// Whether a window manager that keeps the EWMH properties (_NET_ACTIVE_WINDOW among them) runs
// on the connection's screen: its check window names itself.
bool HasEwmhWindowManager(const Connection& connection);

// While it lives, X errors on this connection are recorded instead of ending the process.
// Requires: one trap at a time, on the GUI thread (Xlib's error handler is process-wide).
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Waits for the server to answer every request so far; true when one of them failed.
  bool Failed();

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*);
};

}  // namespace x11
