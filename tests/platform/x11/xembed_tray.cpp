/*
 * Runs a small system tray on its own thread: it creates a window, takes the tray selection,
 * announces itself and then docks icons until told to stop. The constructor waits until that
 * thread reports success or failure, so a constructed tray already owns the selection. The X
 * connection is created and used only inside the thread; the two sides share nothing but atomic
 * flags and the icon count.
 */
#include "xembed_tray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/x11/x11_connection.h"

namespace testing_support {
namespace {

// The tray opcode's request, and XEmbed's notice to an embedded window.
constexpr long kSystemTrayRequestDock = 0;
constexpr long kXEmbedEmbeddedNotify = 0;
constexpr unsigned kTrayWidth = 160;
constexpr unsigned kTrayHeight = 32;
constexpr unsigned kIconSize = 24;
constexpr int kPollMs = 20;

// The message is delivered to one window but may name another as its subject. The fifth data value
// stays 0 from the initialisation of the event.
void SendClientMessage(Display* display, Window to, Window about, Atom type, long l0, long l1,
                       long l2, long l3, long event_mask) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = about;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  XSendEvent(display, to, False, event_mask, &event);
}

}  // namespace

XEmbedTray::XEmbedTray(const std::string& display_name) {
  thread_ = std::thread([this, display_name] { Serve(display_name); });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ready_ && !failed_ && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!ready_) {
    stop_ = true;
    // A constructor that throws gets no destructor call, and destroying a thread that is still
    // joinable ends the program, so it is joined here first.
    thread_.join();
    throw std::runtime_error("the tray could not take the display's tray selection");
  }
}

XEmbedTray::~XEmbedTray() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void XEmbedTray::Serve(std::string display_name) {
  try {
    x11::Connection connection(display_name);
    Display* display = connection.display();
    const int screen = DefaultScreen(display);
    const Window tray = XCreateSimpleWindow(display, connection.root(), 0, 0, kTrayWidth,
                                            kTrayHeight, 0, 0, 0x303030);
    XSetWindowAttributes attributes{};
    // Set before mapping, so that a window manager neither places nor decorates the tray window.
    attributes.override_redirect = True;
    XChangeWindowAttributes(display, tray, CWOverrideRedirect, &attributes);
    XMapRaised(display, tray);
    const Atom selection = connection.Intern(("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str());
    const Atom opcode = connection.Intern("_NET_SYSTEM_TRAY_OPCODE");
    const Atom xembed = connection.Intern("_XEMBED");
    const long horizontal = 0;
    XChangeProperty(display, tray, connection.Intern("_NET_SYSTEM_TRAY_ORIENTATION"), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&horizontal), 1);
    XSetSelectionOwner(display, selection, tray, CurrentTime);
    // XSetSelectionOwner returns no result, so reading the owner back is how a refusal is noticed.
    if (XGetSelectionOwner(display, selection) != tray) {
      failed_ = true;
      return;
    }
    // Sent only once the selection is owned, so a client that reacts to MANAGER by looking up the
    // owner finds this window.
    SendClientMessage(display, connection.root(), connection.root(), connection.Intern("MANAGER"),
                      CurrentTime, static_cast<long>(selection), static_cast<long>(tray), 0,
                      StructureNotifyMask);
    XFlush(display);
    ready_ = true;

    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    while (!stop_) {
      // XPending is asked before poll because events may already sit in Xlib's own queue, where
      // the socket no longer shows them. The 20 ms limit lets the loop notice stop_ on an idle
      // display.
      if (XPending(display) == 0) {
        poll(&descriptor, 1, kPollMs);
        continue;
      }
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != ClientMessage || event.xclient.message_type != opcode ||
          event.xclient.data.l[1] != kSystemTrayRequestDock) {
        continue;
      }
      const auto icon = static_cast<Window>(event.xclient.data.l[2]);
      // Icons stand in a row 28 pixels apart: the first at x = 4, the second at 32, the third at
      // 60. The vertical offset is (32 - 24) / 2 = 4.
      const int x = 4 + docked_ * static_cast<int>(kIconSize + 4);
      XReparentWindow(display, icon, tray, x, (kTrayHeight - kIconSize) / 2);
      XResizeWindow(display, icon, kIconSize, kIconSize);
      XMapRaised(display, icon);
      // The notice follows the reparenting, so the icon is already inside the tray when it learns
      // of its embedder. With an empty event mask the server sends it to the client that created
      // the icon window.
      SendClientMessage(display, icon, icon, xembed, CurrentTime, kXEmbedEmbeddedNotify, 0,
                        static_cast<long>(tray), NoEventMask);
      XFlush(display);
      // Counted after the flush, so a test that sees the new number knows the docking requests
      // have been sent.
      ++docked_;
    }
  } catch (const std::exception&) {
    // An exception leaving the thread function would end the whole program; the flag instead makes
    // a constructor that is still waiting give up at once.
    failed_ = true;
  }
}

}  // namespace testing_support
