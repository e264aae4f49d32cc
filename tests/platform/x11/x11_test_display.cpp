/*
 * Starts and stops the Xvfb server for a suite, and opens a fresh Xlib connection to it for each
 * test. Without the program, suite setup stores only a reason, and each test's SetUp then skips
 * with it. The helpers that create windows or change properties end with XSync, so the server has
 * handled their requests before another connection, such as the backend's, looks at the result.
 */
#include "x11_test_display.h"

#include <X11/Xatom.h>

#include <array>
#include <stdexcept>

namespace testing_support {

// Static, because suite setup runs before any fixture object exists; the tests of a suite share
// this server, and with it the state they leave on the root window.
std::unique_ptr<XvfbServer> X11TestDisplay::server_;
std::string X11TestDisplay::skip_reason_;

void X11TestDisplay::SetUpTestSuite() {
  const auto program = XvfbServer::FindProgram();
  if (!program) {
    skip_reason_ = "Xvfb is not installed (tools/setup.sh installs it)";
    return;
  }
  server_ = std::make_unique<XvfbServer>(*program);
}

void X11TestDisplay::TearDownTestSuite() { server_.reset(); }

void X11TestDisplay::SetUp() {
  if (!server_) GTEST_SKIP() << skip_reason_;
  display_ = XOpenDisplay(server_->display_name().c_str());
  ASSERT_NE(display_, nullptr);
}

void X11TestDisplay::TearDown() {
  // GoogleTest calls TearDown even when SetUp skipped or failed, and then there is no connection
  // to close.
  if (display_ != nullptr) XCloseDisplay(display_);  // its windows go with it
}

Window X11TestDisplay::MakeWindow(int x, int y, Window parent) {
  const Window window = XCreateSimpleWindow(display_, parent == None ? root() : parent, x, y, 200,
                                            100, 0, 0, 0);
  XMapWindow(display_, window);
  XSync(display_, False);
  return window;
}

void X11TestDisplay::SetProperty(Window window, const char* property, const char* type,
                                 int format, const void* data, int count) {
  // For format 32 Xlib reads an array of long, whatever its size on the platform, and count is the
  // number of items, not bytes.
  XChangeProperty(display_, window, XInternAtom(display_, property, False),
                  XInternAtom(display_, type, False), format, PropModeReplace,
                  static_cast<const unsigned char*>(data), count);
  XSync(display_, False);
}

void X11TestDisplay::SetUtf8Property(Window window, const char* property,
                                     const std::string& text) {
  SetProperty(window, property, "UTF8_STRING", 8, text.data(), static_cast<int>(text.size()));
}

void X11TestDisplay::DeleteProperty(Window window, const char* property) {
  XDeleteProperty(display_, window, XInternAtom(display_, property, False));
  XSync(display_, False);
}

bool X11TestDisplay::ServerSaysKeyIsDown(unsigned long keysym) {
  std::array<char, 32> keymap{};
  XQueryKeymap(display_, keymap.data());
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  // The keymap holds one bit per key code: code 38 is byte 4, bit 6. Code 0 means that the
  // keyboard has no key for the symbol, which counts as not down.
  return code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0;
}

}  // namespace testing_support
