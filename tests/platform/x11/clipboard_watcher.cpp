/*
 * Runs a private X connection on a worker thread and turns each notice of a new CLIPBOARD owner
 * into a conversion request, whose answer is appended to read_. The constructor starts the thread
 * and waits on watching_ and failed_; the destructor sets stop_ and joins. Callers on other
 * threads share only the atomic flags and read_, which mutex_ guards. One conversion is tracked at
 * a time, so an owner that arrives during one restarts the wait.
 */
#include "clipboard_watcher.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testing_support {
namespace {

// How long one conversion may take before the watcher gives up on it.
constexpr auto kAnswerTimeout = std::chrono::seconds(10);

}  // namespace

ClipboardWatcher::ClipboardWatcher(const std::string& display_name) {
  thread_ = std::thread([this, display_name] { Run(display_name); });
  // At most 1000 naps of 10 ms, about 10 s; failed_ cuts that short when the display cannot be
  // opened.
  for (int i = 0; i < 1000 && !watching_ && !failed_; ++i) usleep(10000);
  if (!watching_) {
    // A constructor that throws gets no destructor call, and destroying a std::thread that is
    // still joinable terminates the program, so the thread is joined here.
    stop_ = true;
    thread_.join();
    throw std::runtime_error("the clipboard watcher could not watch the display");
  }
}

ClipboardWatcher::~ClipboardWatcher() {
  stop_ = true;
  thread_.join();
}

std::vector<std::string> ClipboardWatcher::Read() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return read_;
}

void ClipboardWatcher::Run(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.c_str());
  int event_base = 0;
  int error_base = 0;
  if (display == nullptr || !XFixesQueryExtension(display, &event_base, &error_base)) {
    if (display != nullptr) XCloseDisplay(display);
    failed_ = true;
    return;
  }
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0,
                                            0, 0);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom property = XInternAtom(display, "QVN_WATCHER", False);
  XFixesSelectSelectionInput(display, window, clipboard, XFixesSetSelectionOwnerNotifyMask);
  // The round trip makes the server take the XFixes selection before watching_ is set; without it
  // a copy made right after construction could go unnoticed.
  XSync(display, False);
  watching_ = true;
  bool converting = false;
  auto asked_at = std::chrono::steady_clock::now();
  while (!stop_) {
    // Events already in Xlib's queue do not make the socket readable, so poll runs only when the
    // queue is empty. Its 5 ms limit bounds how long stop_ goes unseen.
    if (XPending(display) == 0) {
      pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
      poll(&descriptor, 1, 5);
      if (converting && std::chrono::steady_clock::now() - asked_at > kAnswerTimeout) {
        // From here a late answer is ignored, since SelectionNotify counts only while converting
        // is set.
        converting = false;
      }
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == event_base + XFixesSelectionNotify) {
      const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
      // At once, at every new owner (this watcher's own conversions do not change it).
      if (notify.owner != None) {
        XConvertSelection(display, clipboard, utf8, property, window, notify.selection_timestamp);
        XFlush(display);
        converting = true;
        asked_at = std::chrono::steady_clock::now();
      }
    } else if (event.type == SelectionNotify && converting) {
      converting = false;
      // None is the owner's refusal to convert; that change adds nothing to read_.
      if (event.xselection.property == None) continue;
      Atom type = None;
      int format = 0;
      unsigned long items = 0;
      unsigned long after = 0;
      unsigned char* value = nullptr;
      // A large text announced through INCR is left alone: taking it is not what is watched.
      if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, AnyPropertyType,
                             &type, &format, &items, &after, &value) == Success &&
          value != nullptr && type == utf8) {
        const std::lock_guard<std::mutex> lock(mutex_);
        read_.emplace_back(reinterpret_cast<const char*>(value), items);
      }
      if (value != nullptr) XFree(value);
      // The read above does not delete the property. An INCR one stays, because deleting it would
      // tell the owner to start sending.
      if (type == utf8) XDeleteProperty(display, window, property);
    }
  }
  XCloseDisplay(display);
}

}  // namespace testing_support
