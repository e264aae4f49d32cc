// The program on a Wayland session, as most Linux desktops run it now: Weston nested in the
// test's Xvfb with XWayland, the program started on XWayland's display with the Wayland session
// named in its environment and no Qt platform forced, and a copy made by wl-copy, a native
// Wayland client whose surface the X11 side never sees. Screenshots of the program's window
// and of the whole session go to the build's artifacts folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../platform/x11/weston_nest.h"
#include "mainwindow/wait_until.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_program_window.h"
#include "support/program_on_display.h"

namespace {

using testing_support::WestonNest;

constexpr char kProgramWindowTitle[] = "Quillvane";

class ProgramOnWayland : public testing_support::ProgramOnDisplay {
 protected:
  void SetUp() override {
    ProgramOnDisplay::SetUp();
    if (IsSkipped()) return;
    if (const auto missing = WestonNest::MissingProgram()) {
      GTEST_SKIP() << *missing << " is not installed: no Wayland session to run on";
    }
    nest_ = std::make_unique<WestonNest>(screen_display_name());
    UseDisplay(nest_->xwayland_display());
  }

  void TearDown() override {
    ProgramOnDisplay::TearDown();
    nest_.reset();
  }

  std::unique_ptr<WestonNest> nest_;
};

// With qt6-wayland installed, Qt would take the Wayland platform by itself, and the window would
// be no X11 window at all. The copy comes while the program's own window is the last X11 window
// in front, from a surface the X11 side never sees: it is kept, and names no program.
TEST_F(ProgramOnWayland, ACopyFromAWaylandProgramIsStoredWithNoSourceProgram) {
  StartProgram({"WAYLAND_DISPLAY=" + nest_->wayland_socket(), "QT_QPA_PLATFORM="});
  const desktop::WindowHandle window = FindWindow(kProgramWindowTitle, 30000);
  ASSERT_NE(window, desktop::kNoWindow) << "no X11 window titled Quillvane on XWayland";
  ASSERT_TRUE(WaitForStartupDone()) << "the start-up did not register the hotkeys";
  // Weston activates a new window a moment after it maps it.
  EXPECT_TRUE(testing_support::WaitUntil(
      [&] { return x11::X11Desktop(display_name()).windows().ForegroundWindow() == window; },
      10000))
      << "the program's window is not the X11 window in front";

  const std::string text = "Copied in a native Wayland program 4w7y";
  ASSERT_TRUE(CopyUntilStored([&] { nest_->CopyText(text); }, text, 10000))
      << "the Wayland copy was not stored";
  ASSERT_TRUE(WaitForDatabaseQuiet(500, 30000)) << "the program kept writing";
  const auto rect = x11::WindowRect(display_name(), window);
  ASSERT_TRUE(rect.has_value());
  ScreenshotWhenStill(*rect, "wayland_session_window.png");
  // The compositor's output fills the Xvfb's screen.
  Screenshot(desktop::Rect{0, 0, 1280, 1024}, "wayland_session_screen.png");

  ASSERT_EQ(Quit(window), 0);
  const StoredRows clips = ReadStoredClips({"ClipText", "Application"});
  EXPECT_TRUE(clips.verified);
  ASSERT_EQ(clips.rows.size(), 1u);
  EXPECT_EQ(clips.rows[0].at("ClipText"), text);
  EXPECT_EQ(clips.rows[0].at("Application"), "") << "the copy is recorded under a program";
}

}  // namespace
