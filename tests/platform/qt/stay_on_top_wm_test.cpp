// Stay on top as the window manager records it: with a window manager on the test's display,
// the main window's _NET_WM_STATE holds _NET_WM_STATE_ABOVE while the toolbar's on-top toggle is
// on and loses it when the toggle is off again. A screenshot of the managed window is saved.
#include <gtest/gtest.h>

#include <QMainWindow>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../x11/window_manager.h"
#include "qt_on_xvfb.h"
#include "qt_program.h"
#include "mainwindow/form/main_form.h"
#include "platform/x11/x11_program_window.h"

namespace {

constexpr char kAbove[] = "_NET_WM_STATE_ABOVE";

class StayOnTopUnderAWindowManager : public testing_support::QtOnXvfb {
 protected:
  void SetUp() override {
    QtOnXvfb::SetUp();
    if (IsSkipped()) return;
    const auto program = testing_support::WindowManager::FindProgram();
    if (!program) GTEST_SKIP() << "openbox is not installed";
    manager_ = std::make_unique<testing_support::WindowManager>(*program, server_->display_name());
  }

  bool KeptAbove(QWidget& window) const {
    const std::vector<std::string> state =
        testing_support::NetWmStateNames(server_->display_name(), window.winId());
    return std::find(state.begin(), state.end(), kAbove) != state.end();
  }

  std::string StateText(QWidget& window) const {
    std::string text = "window " + std::to_string(window.winId()) + ":";
    for (const std::string& name :
         testing_support::NetWmStateNames(server_->display_name(), window.winId())) {
      text += " " + name;
    }
    return text;
  }

  std::unique_ptr<testing_support::WindowManager> manager_;
};

TEST_F(StayOnTopUnderAWindowManager, TheToggleSetsAndClearsTheAboveState) {
  testing_support::QtProgram program("stay_on_top_wm_test", app_dir_, loop_);
  mainwindow::TMainForm& main = *program.main;
  main.Show();
  PumpUntil([&] { return testing_support::StartUpSettled(main); });
  ASSERT_TRUE(main.GetInitialized());
  main.RestoreFromTray();
  QWidget* window = testing_support::VisibleTopLevel("MainForm");
  PumpUntil([&] {
    window = testing_support::VisibleTopLevel("MainForm");
    return window != nullptr;
  });
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(main.StayOnTop());
  EXPECT_FALSE(KeptAbove(*window));

  main.MainMenuToolbar.Find("Item_OnTopToggle")->Click();
  ASSERT_TRUE(main.StayOnTop());
  // Setting the flag maps the window anew; the manager then records the state.
  PumpUntil([&] {
    window = testing_support::VisibleTopLevel("MainForm");
    return window != nullptr && KeptAbove(*window);
  });
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(KeptAbove(*window)) << StateText(*window);
  const QRect frame = window->frameGeometry();
  EXPECT_TRUE(x11::SaveScreenPng(
      server_->display_name(),
      desktop::Rect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
      std::string(QVN_ARTIFACTS_DIR) + "/quillvane_stay_on_top.png"));

  main.MainMenuToolbar.Find("Item_OnTopToggle")->Click();
  ASSERT_FALSE(main.StayOnTop());
  PumpUntil([&] {
    window = testing_support::VisibleTopLevel("MainForm");
    return window != nullptr && !KeptAbove(*window);
  });
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(KeptAbove(*window));
}

}  // namespace
