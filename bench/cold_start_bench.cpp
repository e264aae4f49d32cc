// The program's start on the generator's 100,000-clip database: from constructing the main
// window to its start-up having run (`Initialised`), headless on the simulated desktop, beside
// the time to merely open the clip table with the table component. The goal is under 2 s.
// The database files are in the page cache: this is the program's own start-up cost.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "clipstore/clip_store.h"
#include "dbengine/components/component_unit.h"
#include "dbengine/components/database_component.h"
#include "dbengine/components/table_component.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/message_loop.h"
#include "platform/os/environment.h"
#include "platform/sim/sim_platform.h"
#include "support/temp_dir.h"
#include "tools/clip_db_generator/clip_db_generator.h"
#include "tools/clip_db_generator/quiet_host.h"

namespace {

// QVN_COLD_START_BENCH_CLIPS makes a smaller database for a quick check of the benchmark itself.
int ClipCount() {
  const char* text = std::getenv("QVN_COLD_START_BENCH_CLIPS");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 100000;
}

constexpr double kGoalMs = 2000;

// A portable program folder holding the generated database, made once.
class ProgramFolder {
 public:
  ProgramFolder() {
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
    options.clips = ClipCount();
    clips_ = clipgen::GenerateClipDatabase(store, options, "").clips;
  }

  const std::string& AppDir() const { return app_dir_; }
  const std::string& RuntimeDir() const { return runtime_; }
  int Clips() const { return clips_; }

 private:
  testing_support::TempDir folder_;
  std::string app_dir_;
  std::string runtime_;
  int clips_ = 0;
};

ProgramFolder& Folder() {
  static ProgramFolder folder;
  return folder;
}

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Constructs the main window and lets virtual time pass until its start-up has run.
double StartProgramMs() {
  const std::string cwd = std::filesystem::current_path();
  classlib::MessageLoop loop;
  sim::SimPlatform platform{loop};
  const Clock::time_point start = Clock::now();
  auto main = std::make_unique<mainwindow::TMainForm>(platform, Folder().AppDir(), loop);
  main->SetMainForm(true);
  main->ExitProcess = [](int status) {
    std::fprintf(stderr, "the program asked to exit with %d\n", status);
    std::exit(1);
  };
  mainwindow::TOptionsForm options(main->rsStorage, main->CaptureBlob);
  main->NoteOptionsFormCreated(options);
  for (int step = 0; step < 1000 && !main->GetInitialized(); ++step) platform.desktop().RunFor(10);
  const double elapsed = MillisecondsSince(start);
  if (!main->GetInitialized()) {
    std::fprintf(stderr, "the program did not finish its start-up\n");
    std::exit(1);
  }
  main.reset();
  std::filesystem::current_path(cwd);
  return elapsed;
}

double OpenClipTableMs() {
  const Clock::time_point start = Clock::now();
  dbc::TComponentUnit unit;
  dbc::TLEDRADatabase database;
  database.SetDatabaseName("ColdStart");
  database.SetDirectory(Folder().AppDir() + "Database");
  database.Open();
  dbc::TLEDRATable table;
  table.SetDatabaseName("ColdStart");
  table.SetTableName("ClipTable");
  table.Open();
  benchmark::DoNotOptimize(table.RecordCount());
  return MillisecondsSince(start);
}

void BM_StartToInitialised(benchmark::State& state) {
  os::SetEnvironmentVariable("XDG_RUNTIME_DIR", Folder().RuntimeDir());
  double program_ms = 0;
  double open_ms = 0;
  for (auto _ : state) {
    program_ms += StartProgramMs();
    open_ms += OpenClipTableMs();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["clips"] = Folder().Clips();
  state.counters["start_ms"] = program_ms / runs;
  state.counters["open_table_ms"] = open_ms / runs;
  state.counters["ratio"] = open_ms > 0 ? program_ms / open_ms : 0;
  state.counters["goal_ms"] = kGoalMs;
}
BENCHMARK(BM_StartToInitialised)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
