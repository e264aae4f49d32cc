// The program started headless on the simulated desktop over the clip-store generator's
// database, for the benchmarks of its start-up, capture and clip panel. The folder is portable
// (its configuration lives beside the program) and is made once per benchmark program.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/message_loop.h"
#include "platform/os/environment.h"
#include "platform/sim/sim_platform.h"
#include "support/temp_dir.h"
#include "tools/clip_db_generator/clip_db_generator.h"
#include "tools/clip_db_generator/quiet_host.h"

namespace bench {

// The clip count from the environment variable (for a quick check of a benchmark itself), or
// 100,000.
inline int ClipCountFrom(const char* variable) {
  const char* text = std::getenv(variable);
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 100000;
}

class ProgramFolder {
 public:
  explicit ProgramFolder(int clips) {
    runtime_ = folder_.str() + "/runtime";
    std::filesystem::create_directories(runtime_);
    chmod(runtime_.c_str(), 0700);
    app_dir_ = folder_.str() + "/app/";
    std::filesystem::create_directories(app_dir_ + "Database");
    std::ofstream(app_dir_ + "ConfigDir.ini") << "PORTABLE\r\n";
    clipgen::QuietHost host;
    std::filesystem::create_directories(folder_.str() + "/private");
    clipstore::ClipStore store(host, folder_.str() + "/private/");
    store.DatabaseInitialize(app_dir_);
    clipgen::GeneratorOptions options;
    options.clips = clips;
    clips_ = clipgen::GenerateClipDatabase(store, options, "").clips;
    // The single-instance lock lives in the runtime folder.
    os::SetEnvironmentVariable("XDG_RUNTIME_DIR", runtime_);
  }

  const std::string& AppDir() const { return app_dir_; }
  int Clips() const { return clips_; }

 private:
  testing_support::TempDir folder_;
  std::string app_dir_;
  std::string runtime_;
  int clips_ = 0;
};

// The main window and its options dialog on a simulated desktop of their own; the start-up
// has run once Start() returns. The program's folder becomes the current folder meanwhile.
class Program {
 public:
  explicit Program(const ProgramFolder& folder) : cwd_(std::filesystem::current_path()) {
    main_ = std::make_unique<mainwindow::TMainForm>(platform_, folder.AppDir(), loop_);
    main_->SetMainForm(true);
    main_->ExitProcess = [](int status) {
      std::fprintf(stderr, "the program asked to exit with %d\n", status);
      std::exit(1);
    };
    options_ = std::make_unique<mainwindow::TOptionsForm>(main_->rsStorage, main_->CaptureBlob);
    main_->NoteOptionsFormCreated(*options_);
  }
  ~Program() {
    options_.reset();
    main_.reset();
    std::filesystem::current_path(cwd_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Lets virtual time pass until the start-up has run and, unless told otherwise, the backup it
  // started in the background is whole, so that it takes no CPU from what is measured next.
  void Start(bool wait_for_backup = true) {
    for (int step = 0; step < 1000 && !main_->GetInitialized(); ++step) RunFor(10);
    if (!main_->GetInitialized()) {
      std::fprintf(stderr, "the program did not finish its start-up\n");
      std::exit(1);
    }
    if (wait_for_backup) WaitForBackup();
  }
  // Dispatches the loop until the start-up backup's end has been handled.
  void WaitForBackup() {
    const clipstore::ClipStore* store = main_->Store();
    while (store != nullptr && store->BackupMoveRunning()) {
      RunFor(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void RunFor(std::uint32_t ms) { platform_.desktop().RunFor(ms); }
  // Ends the run as File > Exit does: the tables are closed whole, as a next start finds them
  // after an ordinary end.
  void Quit() {
    WaitForBackup();
    main_->ExitItemClick();
  }

  mainwindow::TMainForm& Main() { return *main_; }
  mainwindow::TOptionsForm& Options() { return *options_; }
  sim::SimPlatform& Platform() { return platform_; }
  sim::SimDesktop& Desktop() { return platform_.desktop(); }

 private:
  std::filesystem::path cwd_;
  classlib::MessageLoop loop_;
  sim::SimPlatform platform_{loop_};
  std::unique_ptr<mainwindow::TMainForm> main_;
  std::unique_ptr<mainwindow::TOptionsForm> options_;
};

}  // namespace bench
