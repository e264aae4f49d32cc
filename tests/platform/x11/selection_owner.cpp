/*
 * Owns CLIPBOARD from a worker thread and answers conversion requests until it is stopped or has
 * sent die_after_bytes_. A text of up to kPieceBytes goes out in one property; a larger one is
 * announced as INCR and then sent piece by piece, each piece triggered by the requestor deleting
 * the one before. The constructor waits for owning_, and the destructor sets stop_ and joins. The
 * transfer's state lives on the thread's stack, so only the atomic flags and the request count
 * cross threads.
 */
#include "selection_owner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace testing_support {
namespace {

// Small pieces, so a transfer takes many rounds.
constexpr std::size_t kPieceBytes = 64 * 1024;

// The transfer in progress, one at a time. Its default value matches no PropertyNotify, as no
// window has the id None.
struct Incr {
  Window requestor = None;
  Atom property = None;
  std::size_t offset = 0;
  bool done = false;
};

}  // namespace

SelectionOwner::SelectionOwner(const std::string& display_name, std::string text,
                               std::size_t die_after_bytes)
    : text_(std::move(text)), die_after_bytes_(die_after_bytes) {
  thread_ = std::thread([this, display_name] { Run(display_name); });
  // Waits up to about 10 s. died_ ends the wait early when the display cannot be opened; a refused
  // selection leaves both flags false and uses up the whole time.
  for (int i = 0; i < 1000 && !owning_ && !died_; ++i) usleep(10000);
  if (!owning_) {
    stop_ = true;
    thread_.join();
    throw std::runtime_error("the test owner could not take the selection");
  }
}

SelectionOwner::~SelectionOwner() {
  stop_ = true;
  thread_.join();
}

void SelectionOwner::Run(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) {
    died_ = true;
    return;
  }
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0,
                                            0, 0);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom targets = XInternAtom(display, "TARGETS", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom incr_type = XInternAtom(display, "INCR", False);
  XSetSelectionOwner(display, clipboard, window, CurrentTime);
  // XSetSelectionOwner reports no result, so the server is asked who owns the selection. The
  // answer also proves that the request was handled before owning_ turns true.
  owning_ = XGetSelectionOwner(display, clipboard) == window;
  Incr incr;
  std::size_t sent = 0;
  // Sends the next piece, and an empty one after the last, which is how INCR marks the end. A text
  // of 150,000 bytes goes as 65,536, 65,536, 18,928 and 0 bytes; the 0 sets done, so the
  // requestor's last deletion starts nothing.
  auto send_piece = [&] {
    const std::size_t piece = std::min(kPieceBytes, text_.size() - incr.offset);
    XChangeProperty(display, incr.requestor, incr.property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text_.data() + incr.offset),
                    static_cast<int>(piece));
    incr.offset += piece;
    sent += piece;
    incr.done = piece == 0;
  };
  while (!stop_) {
    // Checked between events, so the count passes the limit by up to a piece: with 100,000 the
    // connection closes after the second piece, at 131,072 bytes. Only INCR pieces are counted; a
    // text sent whole never leads here.
    if (die_after_bytes_ != 0 && sent >= die_after_bytes_) {
      // Killed half-way: the server ends everything the connection owned.
      XCloseDisplay(display);
      died_ = true;
      return;
    }
    if (XPending(display) == 0) {
      pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
      poll(&descriptor, 1, 20);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    // The deletion says that the requestor has taken what was there, at first the INCR
    // announcement itself. Writing a piece raises PropertyNotify too, but with the state
    // PropertyNewValue, which this test leaves out.
    if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete &&
        event.xproperty.window == incr.requestor && event.xproperty.atom == incr.property &&
        !incr.done) {
      send_piece();
      XFlush(display);
      continue;
    }
    if (event.type != SelectionRequest) continue;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = request.property;
    if (request.target == targets) {
      // Xlib takes data of format 32 as an array of long, even where long has 64 bits; the INCR
      // size below follows the same rule.
      const long atoms[] = {static_cast<long>(targets), static_cast<long>(utf8)};
      XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(atoms), 2);
    } else if (request.target == utf8) {
      ++text_requests_;
      if (text_.size() <= kPieceBytes) {
        XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text_.data()),
                        static_cast<int>(text_.size()));
      } else {
        // Selected before the announcement is written and the reply is sent; a requestor that
        // deleted the property earlier would go unheard and the transfer would stall.
        XSelectInput(display, request.requestor, PropertyChangeMask);
        const long size = static_cast<long>(text_.size());
        XChangeProperty(display, request.requestor, request.property, incr_type, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
        incr = Incr{request.requestor, request.property, 0, false};
      }
    } else {
      // None tells the requestor that this target is not served.
      reply.property = None;
    }
    // Sent last, once the property holds its value, because the requestor reads it on this event.
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
  }
  XCloseDisplay(display);
}

}  // namespace testing_support
