// A fixture for tests of the X11 backend: one Xvfb server for the whole suite, and a raw Xlib
// connection of the test's own to make windows and read the server's state independently of
// the backend. Skips with the reason when Xvfb is not installed.
#pragma once

// GoogleTest comes before Xlib, whose None and Bool macros would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "xvfb_server.h"

namespace testing_support {

class X11TestDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A mapped top-level window of the test's connection, 200 x 100 at (x, y).
  Window MakeWindow(int x, int y, Window parent = None);
  void SetProperty(Window window, const char* property, const char* type, int format,
                   const void* data, int count);
  void SetUtf8Property(Window window, const char* property, const std::string& text);
  void DeleteProperty(Window window, const char* property);
  bool ServerSaysKeyIsDown(unsigned long keysym);

  const std::string& display_name() const { return server_->display_name(); }
  Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }

 private:
  static std::unique_ptr<XvfbServer> server_;
  static std::string skip_reason_;
  Display* display_ = nullptr;
};

}  // namespace testing_support
