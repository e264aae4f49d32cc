// The window a test pastes into on its virtual display: a plain X11 window of the test
// process, focused, that waits for Ctrl+V and then reads the CLIPBOARD selection as a person's
// program would (a target, INCR transfers included), and lists the targets offered.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "wait_until.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace testing_support {

// Maps the window in front and waits (up to 10 s) until the server shows it, so the input
// focus can go to it; whether it is shown.
inline bool MapAndWaitShown(Display* display, Window window) {
  XMapRaised(display, window);
  XSync(display, False);
  return WaitUntil(
      [&] {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
      },
      10000, 10);
}

class PasteTargetWindow {
 public:
  // kUnnamedProcess: the window leaves _NET_WM_PID out, as Tk and many Xlib programs do.
  static constexpr bool kUnnamedProcess = false;
  explicit PasteTargetWindow(const std::string& display_name, bool names_its_process = true)
      : display_(XOpenDisplay(display_name.c_str())) {
    if (display_ == nullptr) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 900, 10, 300, 150, 0, 0,
                                  0xFFFFFF);
    const long pid = getpid();
    if (names_its_process) {
      XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False),
                      XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    XStoreName(display_, window_, "Paste target");
    XSelectInput(display_, window_, KeyPressMask | PropertyChangeMask);
    shown_ = MapAndWaitShown(display_, window_);
    Focus();
  }
  ~PasteTargetWindow() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  PasteTargetWindow(const PasteTargetWindow&) = delete;
  PasteTargetWindow& operator=(const PasteTargetWindow&) = delete;

  bool Open() const { return display_ != nullptr && shown_; }
  unsigned long Handle() const { return window_; }
  void Focus() {
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }

  // Whether Ctrl+V arrived within timeout_ms.
  bool WaitForCtrlV(int timeout_ms) {
    const auto deadline = Now() + std::chrono::milliseconds(timeout_ms);
    while (Now() < deadline) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != KeyPress) continue;
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        if ((key == XK_v || key == XK_V) && (event.xkey.state & ControlMask) != 0) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The CLIPBOARD's data as the target, nothing when the owner refused or did not answer.
  std::optional<std::string> ReadClipboard(const std::string& target, int timeout_ms) {
    const Atom property = XInternAtom(display_, "QVN_PASTE_TARGET", False);
    XDeleteProperty(display_, window_, property);
    XConvertSelection(display_, XInternAtom(display_, "CLIPBOARD", False),
                      XInternAtom(display_, target.c_str(), False), property, window_,
                      CurrentTime);
    XFlush(display_);
    const auto deadline = Now() + std::chrono::milliseconds(timeout_ms);
    bool incr = false;
    std::string data;
    // Only the transfer's events are taken: keys that arrive meanwhile wait their turn.
    const auto of_transfer = [](Display*, XEvent* event, XPointer watched) -> Bool {
      return event->type == SelectionNotify ||
             (event->type == PropertyNotify &&
              event->xproperty.atom == *reinterpret_cast<const Atom*>(watched));
    };
    while (Now() < deadline) {
      XEvent event;
      if (!XCheckIfEvent(display_, &event, of_transfer,
                         reinterpret_cast<XPointer>(const_cast<Atom*>(&property)))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      if (event.type == SelectionNotify) {
        if (event.xselection.property == None) return std::nullopt;
        Atom type = None;
        std::string chunk = TakeProperty(property, &type);
        if (type == XInternAtom(display_, "INCR", False)) {
          incr = true;  // the chunks follow as new values of the property
          continue;
        }
        return chunk;
      }
      if (incr && event.type == PropertyNotify && event.xproperty.atom == property &&
          event.xproperty.state == PropertyNewValue) {
        Atom type = None;
        const std::string chunk = TakeProperty(property, &type);
        if (chunk.empty()) return data;
        data += chunk;
      }
    }
    return std::nullopt;
  }

  // Copies as a program that offers several forms at once: owns CLIPBOARD and answers every
  // request for TARGETS or one of the targets for ms milliseconds.
  void CopyAndServe(const std::map<std::string, std::string>& targets, int ms) {
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    XSetSelectionOwner(display_, clipboard, window_, CurrentTime);
    XFlush(display_);
    const auto deadline = Now() + std::chrono::milliseconds(ms);
    while (Now() < deadline) {
      if (XPending(display_) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == SelectionRequest) Answer(event.xselectionrequest, targets);
    }
  }

  // The atom names of the CLIPBOARD's TARGETS.
  std::vector<std::string> Targets(int timeout_ms) {
    std::vector<std::string> names;
    const std::optional<std::string> raw = ReadClipboard("TARGETS", timeout_ms);
    if (!raw) return names;
    for (std::size_t at = 0; at + sizeof(long) <= raw->size(); at += sizeof(long)) {
      long atom = 0;
      raw->copy(reinterpret_cast<char*>(&atom), sizeof(long), at);
      char* name = XGetAtomName(display_, static_cast<Atom>(atom));
      if (name != nullptr) {
        names.emplace_back(name);
        XFree(name);
      }
    }
    return names;
  }

 protected:
  static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

  // Answers a request for CLIPBOARD that this window owns: TARGETS lists the targets, a
  // target gets its data, anything else is refused.
  void Answer(const XSelectionRequestEvent& request,
              const std::map<std::string, std::string>& targets) {
    const Atom targets_atom = XInternAtom(display_, "TARGETS", False);
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    if (request.target == targets_atom) {
      std::vector<Atom> atoms = {targets_atom};
      for (const auto& [name, data] : targets) {
        atoms.push_back(XInternAtom(display_, name.c_str(), False));
      }
      XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(atoms.data()),
                      static_cast<int>(atoms.size()));
      reply.property = request.property;
    } else {
      char* name = XGetAtomName(display_, request.target);
      const auto found = name != nullptr ? targets.find(name) : targets.end();
      if (name != nullptr) XFree(name);
      if (found != targets.end()) {
        XChangeProperty(display_, request.requestor, request.property, request.target, 8,
                        PropModeReplace,
                        reinterpret_cast<const unsigned char*>(found->second.data()),
                        static_cast<int>(found->second.size()));
        reply.property = request.property;
      }
    }
    XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
  }

  Display* display_;
  Window window_ = 0;
  bool shown_ = false;

 private:

  // Reads and deletes the property; 32-bit items come as longs, as Xlib gives them.
  std::string TakeProperty(Atom property, Atom* type) {
    std::string bytes;
    long offset = 0;
    while (true) {
      int format = 0;
      unsigned long items = 0;
      unsigned long after = 0;
      unsigned char* value = nullptr;
      if (XGetWindowProperty(display_, window_, property, offset, 1 << 20, False,
                             AnyPropertyType, type, &format, &items, &after, &value) != Success) {
        break;
      }
      const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
      if (value != nullptr) {
        bytes.append(reinterpret_cast<const char*>(value), items * unit);
        XFree(value);
      }
      // The offset counts 32-bit units of the property's bytes.
      offset += static_cast<long>(format == 32 ? items : items * unit / 4);
      if (after == 0) break;
    }
    XDeleteProperty(display_, window_, property);
    XFlush(display_);
    return bytes;
  }

};

}  // namespace testing_support
