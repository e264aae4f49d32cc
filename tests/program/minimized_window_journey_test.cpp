// The main window minimised by the window manager, as its title bar's button does, comes back
// in front by each way a person has from outside: the tray menu's "Show Quillvane Main Window",
// the show/hide hotkey Ctrl+Alt+W and a double left click on the tray icon. Under openbox with
// a notification area; screenshots show the window back in front.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/wait_until.h"
#include "platform/x11/window_manager.h"
#include "platform/x11/xembed_tray.h"
#include "support/program_on_display.h"

namespace {

using testing_support::ActiveWindow;
using testing_support::ManagedWindowState;
using testing_support::RunXdotool;
using testing_support::WaitUntil;

constexpr char kMinimizedWindowTitle[] = "Quillvane";
// The centre of the first icon the test's notification area docks (at the screen's top left).
constexpr int kDockedIconX = 16;
constexpr int kDockedIconY = 16;

class MinimizedWindowJourney : public testing_support::ProgramOnDisplay {
 protected:
  void SetUp() override {
    ProgramOnDisplay::SetUp();
    if (IsSkipped()) return;
    if (RunXdotool(display_name(), {"version"}) != 0) GTEST_SKIP() << "no xdotool";
    const auto window_manager_program = testing_support::WindowManager::FindProgram();
    if (!window_manager_program) GTEST_SKIP() << "openbox is not installed";
    window_manager_ = std::make_unique<testing_support::WindowManager>(*window_manager_program,
                                                                       display_name());
    tray_ = std::make_unique<testing_support::XEmbedTray>(display_name());
    ASSERT_TRUE(WaitUntil([&] { return tray_->Ready(); }, 10000)) << "the tray did not start";
    // No start-up balloon over the tray icon, where the clicks go.
    std::ofstream(folder_ / "Quillvane.ini")
        << "[OptionsForm.rsPropSaver1]\r\nCheckBoxShowStartupMessages.Checked=\"False\"\r\n";
    StartProgram();
    ASSERT_TRUE(WaitForStartupDone()) << "the start-up did not register the hotkeys";
    ASSERT_TRUE(WaitUntil([&] { return tray_->DockedIcons() > 0; }, 30000))
        << "no icon docked in the tray";
    EXPECT_TRUE(WaitForNoWindow(kMinimizedWindowTitle, 20000)) << "the program did not start in the tray";
  }

  void TearDown() override {
    if (pid_ > 0 && !HasFailure()) {
      EXPECT_EQ(kill(pid_, SIGTERM), 0);
      EXPECT_EQ(WaitForExit(kExitTimeoutMs), 0);
    }
    ProgramOnDisplay::TearDown();
  }

  bool InFront(desktop::WindowHandle window) {
    return ManagedWindowState(display_name(), window) == testing_support::kNormalWindowState &&
           ActiveWindow(display_name()) == window;
  }
  bool Iconic(desktop::WindowHandle window) {
    return ManagedWindowState(display_name(), window) == testing_support::kIconicWindowState;
  }
  std::string Described(desktop::WindowHandle window) {
    const auto state = ManagedWindowState(display_name(), window);
    return "WM_STATE " + (state ? std::to_string(*state) : std::string("none")) + ", active " +
           std::to_string(ActiveWindow(display_name())) + ", the window " + std::to_string(window);
  }

  // Whether a popup shows that did not before: a menu.
  bool NewPopupShows(const std::vector<unsigned long>& before) {
    for (const unsigned long popup : testing_support::MappedPopups(display_name())) {
      if (std::find(before.begin(), before.end(), popup) == before.end()) return true;
    }
    return false;
  }

  std::unique_ptr<testing_support::WindowManager> window_manager_;
  std::unique_ptr<testing_support::XEmbedTray> tray_;
};

TEST_F(MinimizedWindowJourney, EachWayBackShowsTheWindowInFront) {
  const std::string at_x = std::to_string(kDockedIconX);
  const std::string at_y = std::to_string(kDockedIconY);
  const struct {
    const char* name;
    std::function<void()> bring_back;
    const char* screenshot;
  } rows[] = {
      {"the tray menu's item",
       [&] {
         const std::vector<unsigned long> before = testing_support::MappedPopups(display_name());
         ASSERT_EQ(RunXdotool(display_name(), {"mousemove", "--sync", at_x, at_y, "click", "3",
                                               "mousemove", "400", "400"}),
                   0);
         ASSERT_TRUE(WaitUntil([&] { return NewPopupShows(before); }, 30000))
             << "no tray menu";
         ScreenshotWhenStill(desktop::Rect{0, 0, 640, 480}, "program_minimized_tray_menu.png");
         // "&Show Quillvane Main Window".
         ASSERT_EQ(RunXdotool(display_name(), {"key", "s"}), 0);
       },
       "program_minimized_back_by_tray_item.png"},
      {"the show/hide hotkey",
       [&] { ASSERT_EQ(RunXdotool(display_name(), {"key", "ctrl+alt+w"}), 0); },
       "program_minimized_back_by_hotkey.png"},
      {"a double left click on the tray icon",
       [&] {
         ASSERT_EQ(RunXdotool(display_name(),
                              {"mousemove", "--sync", at_x, at_y, "click", "--repeat", "2",
                               "--delay", "150", "1", "mousemove", "400", "400"}),
                   0);
       },
       "program_minimized_back_by_double_click.png"},
  };
  ASSERT_EQ(RunXdotool(display_name(), {"key", "ctrl+alt+w"}), 0);
  const desktop::WindowHandle window = FindWindow(kMinimizedWindowTitle, 30000);
  ASSERT_NE(window, desktop::kNoWindow) << "the hotkey did not show the window";
  ASSERT_TRUE(WaitUntil([&] { return InFront(window); }, 30000)) << Described(window);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // As the title bar's minimise button asks the window manager.
    ASSERT_EQ(RunXdotool(display_name(), {"windowminimize", std::to_string(window)}), 0);
    ASSERT_TRUE(WaitUntil([&] { return Iconic(window); }, 30000)) << Described(window);
    row.bring_back();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(WaitUntil([&] { return InFront(window); }, 30000)) << Described(window);
    ScreenshotWhenStill(desktop::Rect{0, 0, 1280, 1024}, row.screenshot);
    // Still in front once everything has settled: no late hide or icon.
    EXPECT_TRUE(InFront(window)) << Described(window);
  }
}

}  // namespace
