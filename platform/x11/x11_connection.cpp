#include "x11_connection.h"
#include "x11_io_errors.h"

#include <X11/Xatom.h>

#include <atomic>
#include <stdexcept>

namespace x11 {
namespace {

// The error code the trap's handler saw last; Xlib's handler is a process-wide C callback.
std::atomic<int> g_trapped_error{Success};

int RecordError(Display*, XErrorEvent* event) {
  g_trapped_error = event->error_code;
  return 0;
}

void IgnoreIoErrorExit(Display*, void*) {}

// Frees what XGetWindowProperty returned, on every path.
struct PropertyData {
  unsigned char* bytes = nullptr;
  ~PropertyData() {
    if (bytes != nullptr) XFree(bytes);
  }
};

// Up to this many 32-bit units of one property are read (4 MiB): far above any real one.
constexpr long kMaxPropertyUnits = 1L << 20;

// Reads a whole property of the given type and item size; false when the window lacks it,
// has it in another form, or is gone.
bool GetProperty(Display* display, Window window, Atom property, Atom type, int format,
                 PropertyData& data, unsigned long& count) {
  ErrorTrap trap(display);
  Atom actual_type = None;
  int actual_format = 0;
  unsigned long remaining = 0;
  const int status = XGetWindowProperty(display, window, property, 0, kMaxPropertyUnits, False,
                                        type, &actual_type, &actual_format, &count, &remaining,
                                        &data.bytes);
  return !trap.Failed() && status == Success && actual_type == type && actual_format == format &&
         data.bytes != nullptr;
}

}  // namespace

void KeepRunningAfterIoErrors(void* display) {
  XSetIOErrorExitHandler(static_cast<Display*>(display), IgnoreIoErrorExit, nullptr);
}

Connection::Connection(const std::string& display_name)
    : display_(XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str())) {
  if (!display_) {
    throw std::runtime_error("Cannot open the X display \"" +
                             (display_name.empty() ? std::string("$DISPLAY") : display_name) +
                             "\"");
  }
  // A lost display must not end the process from inside Xlib: the program learns of the loss
  // through its loop and still saves and ends. Xlib then answers every call on this
  // connection at once, without talking to the server.
  KeepRunningAfterIoErrors(display_.get());
}

std::optional<std::vector<std::uint64_t>> Connection::ReadLongs(Window window, Atom property,
                                                                Atom type) const {
  PropertyData data;
  unsigned long count = 0;
  if (!GetProperty(display(), window, property, type, 32, data, count)) return std::nullopt;
  // Xlib hands 32-bit items over as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(data.bytes);
  std::vector<std::uint64_t> values(count);
  for (unsigned long i = 0; i < count; ++i) values[i] = items[i] & 0xFFFFFFFFul;
  return values;
}

std::optional<std::string> Connection::ReadBytes(Window window, Atom property, Atom type) const {
  PropertyData data;
  unsigned long count = 0;
  if (!GetProperty(display(), window, property, type, 8, data, count)) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(data.bytes), count);
}

bool HasEwmhWindowManager(const Connection& connection) {
  const Atom check = connection.Intern("_NET_SUPPORTING_WM_CHECK");
  const auto root_check = connection.ReadLongs(connection.root(), check, XA_WINDOW);
  if (!root_check || root_check->empty() || root_check->front() == None) return false;
  const auto own_check = connection.ReadLongs(root_check->front(), check, XA_WINDOW);
  return own_check && !own_check->empty() && own_check->front() == root_check->front();
}

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
  XSync(display_, False);
  g_trapped_error = Success;
  previous_ = XSetErrorHandler(RecordError);
}

ErrorTrap::~ErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(previous_);
}

bool ErrorTrap::Failed() {
  XSync(display_, False);
  return g_trapped_error != Success;
}

}  // namespace x11
