// The main window made an icon by the window manager (its title bar's minimise button) comes
// back in front by each way the program offers: the tray menu's "Show Quillvane Main Window",
// the show/hide hotkey and a double left click on the tray icon, also after the icon was hidden
// to the tray. The form hears of the icon, so it counts as minimised. Screenshots of the window back in front are saved.
#include <gtest/gtest.h>

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

#include "../x11/window_manager.h"
#include "mainwindow/form/main_form.h"
#include "platform/classlib/tray_icon.h"
#include "qt_on_xvfb.h"
#include "qt_program.h"

namespace {

using testing_support::ActiveWindow;
using testing_support::kIconicWindowState;
using testing_support::kNormalWindowState;
using testing_support::ManagedWindowState;

class MinimizedUnderAWindowManager : public testing_support::QtOnXvfb {
 protected:
  void SetUp() override {
    QtOnXvfb::SetUp();
    if (IsSkipped()) return;
    const auto program = testing_support::WindowManager::FindProgram();
    if (!program) GTEST_SKIP() << "openbox is not installed";
    manager_ = std::make_unique<testing_support::WindowManager>(*program, server_->display_name());
  }

  // The window as the window manager keeps it: its WM_STATE, and whether it is the active one.
  std::string Described(const QWidget& window) const {
    const auto state = ManagedWindowState(server_->display_name(), window.winId());
    return "WM_STATE " + (state ? std::to_string(*state) : std::string("none")) + ", active " +
           std::to_string(ActiveWindow(server_->display_name())) + " (the window is " +
           std::to_string(window.winId()) + ")";
  }

  bool InFront(const QWidget& window) const {
    return ManagedWindowState(server_->display_name(), window.winId()) == kNormalWindowState &&
           ActiveWindow(server_->display_name()) == window.winId() && window.isVisible() &&
           !window.isMinimized();
  }

  std::unique_ptr<testing_support::WindowManager> manager_;
};

TEST_F(MinimizedUnderAWindowManager, EachWayBackShowsTheWindowInFront) {
  testing_support::QtProgram program("minimized_window_wm_test", app_dir_, loop_);
  mainwindow::TMainForm& main = *program.main;
  main.Show();
  ASSERT_TRUE(PumpUntil([&] { return testing_support::StartUpSettled(main); }));
  main.RestoreFromTray();
  QWidget* window = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    window = testing_support::VisibleTopLevel("MainForm");
    return window != nullptr && InFront(*window);
  })) << (window != nullptr ? Described(*window) : "no window");
  std::uint32_t click_ms = 100000;
  const struct {
    const char* name;
    std::function<void()> bring_back;
    const char* screenshot;
  } rows[] = {
      {"the tray menu's item", [&] { main.acTrayIcon.PopupMenu.Find("ShowFormItem")->Click(); },
       "quillvane_minimized_back_by_tray_item.png"},
      {"the show/hide hotkey", [&] { main.ToggleMainWindow(); },
       "quillvane_minimized_back_by_hotkey.png"},
      {"a double left click on the tray icon",
       [&] {
         click_ms += 10000;
         main.acTrayIconMouseUp(classlib::TTrayButton::kLeft, 5, 5, click_ms);
         main.acTrayIconMouseUp(classlib::TTrayButton::kLeft, 5, 5, click_ms + 150);
       },
       "quillvane_minimized_back_by_double_click.png"},
      {"the tray menu's item after the icon was hidden to the tray",
       [&] {
         main.MinimizeToTray();
         EXPECT_TRUE(PumpUntil([&] { return !window->isVisible(); }));
         main.acTrayIcon.PopupMenu.Find("ShowFormItem")->Click();
       },
       "quillvane_minimized_back_after_hiding.png"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing_support::MinimizeThroughWindowManager(server_->display_name(), window->winId());
    ASSERT_TRUE(PumpUntil([&] {
      return ManagedWindowState(server_->display_name(), window->winId()) == kIconicWindowState &&
             window->isMinimized();
    })) << Described(*window);
    EXPECT_TRUE(main.IsHiddenOrMinimized());
    row.bring_back();
    EXPECT_TRUE(PumpUntil([&] { return InFront(*window); })) << Described(*window);
    EXPECT_FALSE(main.IsHiddenOrMinimized());
    EXPECT_TRUE(ShootFrameWhenStill(*window, row.screenshot));
  }
}

}  // namespace
