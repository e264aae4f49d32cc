// Tracking the window in front of the program: the desktop's front-window notices, the shell
// codes that count, the window watcher's slowing intervals while the program is in the
// background, activation by the program's own windows, and stay-on-top around the options
// dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include "capture_fixture.h"

namespace testing_support {
namespace {

using mainwindow::TMainForm;

class ActivationTest : public CaptureTest {
 protected:
  desktop::WindowHandle OwnWindow() {
    return desk().windows().AddWindow({"Quillvane", "Main", static_cast<std::int32_t>(getpid())});
  }
};

TEST_F(ActivationTest, FrontWindowNoticesTrackTheWindowAndThePreviousProgram) {
  const desktop::WindowHandle first = FrontWindowOf("/opt/apps/first.exe");
  RunFor(1);
  EXPECT_EQ(main().LastActiveWindowHandle(), first);
  EXPECT_EQ(main().LastActiveAppFileName(), "first.exe");
  const desktop::WindowHandle second = FrontWindowOf("/opt/apps/second.exe");
  RunFor(1);
  EXPECT_EQ(main().LastActiveWindowHandle(), second);
  EXPECT_EQ(main().LastActiveAppFileName(), "second.exe");
  main().OptionsFormShow();
  const classlib::TStringLines& info = options().MemoLastAppInfo.Lines();
  EXPECT_EQ(info.back(), "Previous active window filename = first.exe");
}

TEST_F(ActivationTest, OnlyCreatedAndActivatedCodesTrack) {
  struct Row {
    const char* name;
    std::uint32_t code;
    bool tracks;
  };
  const Row rows[] = {{"created", TMainForm::kShellWindowCreated, true},
                      {"destroyed", TMainForm::kShellWindowDestroyed, false},
                      {"activated", TMainForm::kShellWindowActivated, true},
                      {"rude activation", TMainForm::kShellRudeAppActivated, true},
                      {"redraw", 6, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const desktop::WindowHandle before = main().LastActiveWindowHandle();
    // Brought to the front without the loop running: only the code given tracks it.
    const desktop::WindowHandle window = FrontWindowOf(std::string("/opt/") + row.name + ".exe");
    main().JvShellHookShellMessage(row.code);
    EXPECT_EQ(main().LastActiveWindowHandle(), row.tracks ? window : before);
    RunFor(1);
  }
}

TEST_F(ActivationTest, TheWatcherSlowsFrom100To500MsWhileInTheBackground) {
  FrontWindowOf("/opt/apps/editor.exe");
  RunFor(1);
  main().FormDeactivate();
  classlib::TTimer& watcher = main().TimerWindowWatcher;
  ASSERT_TRUE(watcher.Enabled());
  EXPECT_EQ(watcher.Interval(), 100u);
  const std::uint32_t after_ticks[] = {300, 500, 500};
  std::uint32_t wait_ms = 100;
  for (const std::uint32_t interval : after_ticks) {
    RunFor(wait_ms);
    EXPECT_EQ(watcher.Interval(), interval);
    wait_ms = interval;
  }
  // A new front window found by the watcher starts it over at 333 ms.
  const desktop::WindowHandle other = desk().windows().AddWindow({"mail", "Main", 4999});
  process_paths_[4999] = "/opt/apps/mail.exe";
  main().SetShellHookActive(false);
  desk().windows().SetForegroundWindow(other);
  RunFor(500);
  EXPECT_EQ(main().LastActiveWindowHandle(), other);
  EXPECT_EQ(watcher.Interval(), 333u + 200u);
}

// At its slowest the watcher only repeats what the front-window notices tell: it rests, and an
// idle program sleeps; a change still arrives through its notice, and without the notices the
// watcher looks again and keeps looking.
TEST_F(ActivationTest, TheWatcherRestsAtItsSlowestWhileTheNoticesTellEveryChange) {
  FrontWindowOf("/opt/apps/editor.exe");
  RunFor(1);
  main().FormDeactivate();
  classlib::TTimer& watcher = main().TimerWindowWatcher;
  ASSERT_TRUE(watcher.Enabled());
  RunFor(100 + 300 + 500);
  EXPECT_FALSE(watcher.Enabled());
  const desktop::WindowHandle mail = FrontWindowOf("/opt/apps/mail.exe");
  RunFor(1);
  EXPECT_EQ(main().LastActiveWindowHandle(), mail);
  EXPECT_EQ(main().LastActiveAppFileName(), "mail.exe");
  main().SetShellHookActive(false);
  ASSERT_TRUE(watcher.Enabled());
  RunFor(3000);
  EXPECT_TRUE(watcher.Enabled());
  EXPECT_EQ(watcher.Interval(), 500u);
  const desktop::WindowHandle shell = FrontWindowOf("/opt/apps/shell.exe");
  RunFor(500);
  EXPECT_EQ(main().LastActiveWindowHandle(), shell);
}

TEST_F(ActivationTest, TheWatcherRunsOnlyWithItsOptionAndWhileCapturing) {
  struct Row {
    const char* name;
    bool option;
    bool monitoring;
    bool runs;
  };
  const Row rows[] = {{"both", true, true, true},
                      {"option off", false, true, false},
                      {"capture off", true, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    options().CheckboxWatchWindows.SetChecked(row.option);
    main().SetClipboardMonitoring(row.monitoring);
    main().FormDeactivate();
    EXPECT_EQ(main().TimerWindowWatcher.Enabled(), row.runs);
  }
}

TEST_F(ActivationTest, TheProgramsOwnWindowInFrontActivatesItAndStopsTheWatcher) {
  FrontWindowOf("/opt/apps/editor.exe");
  RunFor(1);
  main().FormDeactivate();
  ASSERT_TRUE(main().TimerWindowWatcher.Enabled());
  desk().windows().SetForegroundWindow(OwnWindow());
  RunFor(1);
  EXPECT_FALSE(main().TimerWindowWatcher.Enabled());
  EXPECT_EQ(main().LastActiveAppFileName(), "editor.exe");
  EXPECT_TRUE(main().IsOwnFormWindow(OwnWindow()));
}

TEST_F(ActivationTest, StayOnTopIsSuspendedWhileTheOptionsDialogShows) {
  main().MainMenuToolbar.Find("Item_OnTopToggle")->Click();
  ASSERT_TRUE(main().StayOnTop());
  bool on_top_during = true;
  program_->platform.Modal().Script = [&](classlib::TForm&) {
    on_top_during = main().StayOnTop();
    return classlib::mrCancel;
  };
  main().OptionsItemClick();
  EXPECT_FALSE(on_top_during);
  EXPECT_TRUE(main().StayOnTop());
  main().MainMenuToolbar.Find("Item_OnTopToggle")->Click();
  EXPECT_FALSE(main().StayOnTop());
}

}  // namespace
}  // namespace testing_support
