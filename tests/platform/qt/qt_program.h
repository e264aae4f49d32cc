// The program's main window on the Qt desktop of a QtOnXvfb test: the Qt platform, the window
// and its options dialog, made as the program makes them. Members go in reverse: the dialog,
// the window, then the platform.
#pragma once

#include <memory>
#include <string>

#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/message_loop.h"
#include "platform/qt/qt_platform.h"

namespace testing_support {

class QtProgram {
 public:
  // With dialog_views the options dialog shows through Qt too; without, it stays headless.
  QtProgram(const char* program_name, const std::string& app_dir, classlib::MessageLoop& loop,
            bool dialog_views = true)
      : name_(program_name), platform(argc_, argv_, loop) {
    main = std::make_unique<mainwindow::TMainForm>(platform, app_dir, loop);
    main->SetMainForm(true);
    options = dialog_views ? std::make_unique<mainwindow::TOptionsForm>(
                                 main->rsStorage, main->CaptureBlob, platform.Views(), loop)
                           : std::make_unique<mainwindow::TOptionsForm>(main->rsStorage,
                                                                        main->CaptureBlob);
    main->NoteOptionsFormCreated(*options);
  }

 private:
  // Qt keeps the program's arguments for its life.
  std::string name_;
  int argc_ = 1;
  char* argv_[2] = {name_.data(), nullptr};

 public:
  qtview::QtPlatform platform;
  std::unique_ptr<mainwindow::TMainForm> main;
  std::unique_ptr<mainwindow::TOptionsForm> options;
};

// The start-up has run and the start-up backup it began in the background has ended: from
// then on no "Backup Maintenance" message races what a test reads on the status line.
inline bool StartUpSettled(const mainwindow::TMainForm& main) {
  return main.GetInitialized() && (main.Store() == nullptr || !main.Store()->BackupMoveRunning());
}

}  // namespace testing_support
