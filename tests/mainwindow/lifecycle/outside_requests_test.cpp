// The main window and requests from outside it, headless: a termination signal read by the
// loop ends the program as File > Exit does; without a notification area the close box and the
// quick-paste popup minimise the window instead of hiding it for good.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "main_form_fixture.h"
#include "mainwindow/lifecycle/termination_watch.h"

namespace mainwindow {
namespace {

namespace fs = std::filesystem;
using testing_support::MainFormTest;

// Drives a whole program instance through its message loop and checks how it ends or puts its
// window away when asked from outside. One test raises real signals in the test process and
// compares the traces, settings and log left behind with those of an ordinary exit. The other runs
// the same steps with and without a tray, going back to a normal window between steps so that each
// result stands alone.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST_F(MainFormTest, ATerminationSignalEndsTheProgramFromTheLoopAsExitDoes) {
  struct Row {
    const char* name;
    int signal_number;
  };
  const Row rows[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // With the old settings file gone, finding one later proves that this pass wrote it.
    fs::remove(app_dir_ + "Quillvane.ini");
    auto program = Start();
    {
      // The watch must exist before raise(), since the default action of these signals would kill
      // the test process. It holds references to the window and the loop, so the inner scope ends
      // it before program.reset().
      TTerminationWatch watch(*program->main, program->loop);
      ASSERT_EQ(raise(row.signal_number), 0);
      // The handler only wrote a byte: nothing has ended before the loop's next pass.
      EXPECT_FALSE(program->loop.Terminated());
      EXPECT_FALSE(fs::exists(app_dir_ + "Quillvane.ini"));
      RunFor(*program, 5);
    }
    EXPECT_TRUE(program->Traced(std::string("TMainForm::RequestQuit ") + row.name));
    EXPECT_TRUE(program->loop.Terminated());
    EXPECT_TRUE(program->Traced("TMainForm::shutdown"));
    EXPECT_FALSE(program->main->DatabaseEngineActive());
    const std::string settings = ReadAll(app_dir_ + "Quillvane.ini");
    EXPECT_NE(settings.find("[OptionsForm.rsPropSaver1]"), std::string::npos);
    // The closing log line is looked for only after the instance is destroyed, unlike the
    // settings, which are read while it still lives.
    program.reset();
    EXPECT_NE(ReadAll(app_dir_ + "OperationsLog.txt").find("::: [ Program ends on "),
              std::string::npos);
  }
}

TEST_F(MainFormTest, WithoutANotificationAreaTheWindowIsMinimisedNeverHidden) {
  struct Row {
    const char* name;
    bool tray;
    bool visible;
    bool minimised;
  };
  const Row rows[] = {{"with a tray: hidden to it", true, false, false},
                      {"without one: an icon", false, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto program = std::make_unique<testing_support::ProgramInstance>(app_dir_);
    // Set before the first RunFor, so start-up in the loop already sees whether there is a tray.
    program->platform.SetHasTray(row.tray);
    RunFor(*program, 20);
    TMainForm& main = *program->main;
    // Checks the state the last step left, then restores the window for the next one. A failed
    // ASSERT here leaves only the lambda, and the row goes on.
    const auto put_away = [&](const char* how) {
      SCOPED_TRACE(how);
      EXPECT_EQ(main.Visible(), row.visible);
      EXPECT_EQ(main.Placement.WindowState == classlib::wsMinimized, row.minimised);
      main.RestoreFromTray();
      ASSERT_TRUE(main.Visible());
      ASSERT_EQ(main.Placement.WindowState, classlib::wsNormal);
    };
    main.RestoreFromTray();
    main.PostMessage(classlib::WM_CLOSE, 0, 0);
    RunFor(*program, 5);
    EXPECT_FALSE(program->loop.Terminated());
    put_away("the close box");
    main.PopupMainQuickPasteMenu();
    if (row.tray) {
      put_away("the quick-paste popup");
    } else {
      SCOPED_TRACE("the quick-paste popup leaves the window as it is");
      EXPECT_TRUE(main.Visible());
      EXPECT_EQ(main.Placement.WindowState, classlib::wsNormal);
    }
    main.ToggleMainWindow();
    put_away("the show/hide hotkey");
  }
}

}  // namespace
}  // namespace mainwindow
