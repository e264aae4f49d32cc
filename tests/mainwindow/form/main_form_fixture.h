// A main window started headless on the simulated desktop: a program folder of its own
// (portable, so the configuration folder is the program folder), a private runtime folder for
// the single-instance lock, the simulated desktop's virtual clock driving the window's loop,
// and message boxes recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/message_loop.h"
#include "platform/desktop/message_box.h"
#include "platform/os/clock.h"
#include "platform/sim/sim_platform.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace testing_support {

struct RecordedBox {
  std::string text;
  std::string caption;
  desktop::MessageBoxIcon icon;
};

class RecordingBoxes final : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string& text, const std::string& caption,
            desktop::MessageBoxButtons buttons) override {
    ShowWithIcon(text, caption, buttons, desktop::MessageBoxIcon::kNone);
  }
  void ShowWithIcon(const std::string& text, const std::string& caption, desktop::MessageBoxButtons,
                    desktop::MessageBoxIcon icon) override {
    boxes.push_back({text, caption, icon});
  }
  bool AskYesNo(const std::string& text, const std::string& caption,
                desktop::MessageBoxIcon icon) override {
    questions.push_back({text, caption, icon});
    if (while_asked) while_asked();
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  std::vector<RecordedBox> boxes;
  std::vector<RecordedBox> questions;
  // The user's answers in turn (true: Yes); No once they run out.
  std::deque<bool> answers;
  // What the user does while a question shows, before answering.
  std::function<void()> while_asked;
};

// One program instance: its desktop, loop, main window and options dialog.
struct ProgramInstance {
  // Login-start entries go to the folder when one is given, else nowhere.
  explicit ProgramInstance(const std::string& app_dir, const std::string& login_start_folder = {}) {
    platform.SetLoginStartFolder(login_start_folder);
    main = std::make_unique<mainwindow::TMainForm>(platform, app_dir, loop);
    main->SetMainForm(true);
    main->ExitProcess = [this](int status) { exit_status = status; };
    options = std::make_unique<mainwindow::TOptionsForm>(main->rsStorage, main->CaptureBlob,
                                                         platform.Views(), loop);
    main->NoteOptionsFormCreated(*options);
  }
  ~ProgramInstance() {
    options.reset();
    main.reset();
  }
  bool Traced(const std::string& step) const { return platform.Traced(step); }
  // Lets ms of virtual time pass with the loop dispatching (nothing after a quit request).
  void RunFor(std::uint32_t ms) { platform.desktop().RunFor(ms); }

  classlib::MessageLoop loop;
  sim::SimPlatform platform{loop};
  std::unique_ptr<mainwindow::TMainForm> main;
  std::unique_ptr<mainwindow::TOptionsForm> options;
  int exit_status = 0;
};

class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() {
    chmod(runtime_.str().c_str(), 0700);
    environment_.Set("XDG_RUNTIME_DIR", runtime_.str());
    app_dir_ = app_.str() + "/";
    std::ofstream(app_dir_ + "ConfigDir.ini") << "PORTABLE\r\n";
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) != nullptr) cwd_ = buffer;
  }
  ~MainFormTest() override {
    if (!cwd_.empty()) (void)chdir(cwd_.c_str());
  }

  void RunFor(ProgramInstance& program, std::uint32_t ms) { program.RunFor(ms); }
  // A started program: the window's delayed start-up has run and the start-up backup, whose
  // worker runs in real time, has ended, so its status messages race no test.
  std::unique_ptr<ProgramInstance> Start() {
    auto program = std::make_unique<ProgramInstance>(app_dir_);
    RunFor(*program, 20);
    WaitForBackup(*program);
    return program;
  }
  static void WaitForBackup(ProgramInstance& program) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (program.main->Store() != nullptr && program.main->Store()->BackupMoveRunning() &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      program.RunFor(1);
    }
  }

  TempDir app_;
  TempDir runtime_;
  ScopedEnvironment environment_;
  RecordingBoxes boxes_;
  desktop::ScopedMessageBoxPresenter presenter_{boxes_};
  std::string app_dir_;
  std::string cwd_;
};

}  // namespace testing_support
