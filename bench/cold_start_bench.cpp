// The program's start on the generator's 100,000-clip database (QVN_COLD_START_BENCH_CLIPS sets
// another count) with the start-up backup due: from constructing the main window to its
// start-up having run (`Initialised`: the window is up and captures), headless on the simulated
// desktop, beside the time to merely open the clip table with the table component, and the
// time until the backup written in the background is whole. The goal is under 2 s to the
// window. The database files are in the page cache: this is the program's own start-up cost.
// A start with no backup due shows what the start costs beside the backup's snapshot of the
// tables, which the window waits for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "bench_program.h"
#include "thread_cpu_time.h"
#include "dbengine/components/component_unit.h"
#include "dbengine/components/database_component.h"
#include "dbengine/components/table_component.h"
#include "mainwindow/lifecycle/program_version.h"
#include "platform/os/clock.h"

namespace {

constexpr double kGoalMs = 2000;

bench::ProgramFolder& Folder() {
  static bench::ProgramFolder folder(bench::ClipCountFrom("QVN_COLD_START_BENCH_CLIPS"));
  return folder;
}

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int BackupFiles() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Folder().AppDir() + "Backups")) {
    count += entry.path().extension() == ".bkp" ? 1 : 0;
  }
  return count;
}

// What a start has to do besides opening the window.
enum class Due { kBackup, kBackupAndOptimization, kNothing };

// The start-up backup is due at every start (the option, on by default, set all the same), unless
// switched off, with the program's version already recorded. The verify-and-optimize pass is due
// once a month by default: a start either makes it or not.
void MakeDue(Due due) {
  // The process clock is the simulated desktop's once the program exists: its "now".
  const std::int64_t last_optimization =
      due == Due::kBackupAndOptimization ? 0 : os::UnixSecondsNow();
  std::ofstream ini(Folder().AppDir() + "Quillvane.ini");
  ini << "[OptionsForm.rsPropSaver1]\r\n"
      << "acNumberEditLastOptimizationDate.Value=" << last_optimization << "\r\n";
  if (due == Due::kNothing) {
    ini << "CheckBoxBackupOnStart.Checked=\"False\"\r\nEditLastVersion.Text=\""
        << mainwindow::kProgramVersion << "\"\r\n";
  } else {
    ini << "CheckBoxBackupOnStart.Checked=\"True\"\r\n";
  }
  std::filesystem::remove_all(Folder().AppDir() + "Backups");
  std::filesystem::create_directories(Folder().AppDir() + "Backups");
}

struct StartTimes {
  double window_ms;
  double window_cpu_ms;  // the main thread's, on a loaded machine the steadier figure
  double backup_whole_ms;
};

StartTimes StartProgram(benchmark::State& state, Due due) {
  const Clock::time_point start = Clock::now();
  const double cpu_start_ms = bench::ThreadCpuMilliseconds();
  bench::Program program(Folder());
  MakeDue(due);
  program.Start(/*wait_for_backup=*/false);
  const double window_ms = MillisecondsSince(start);
  const double window_cpu_ms = bench::ThreadCpuMilliseconds() - cpu_start_ms;
  program.WaitForBackup();
  const double backup_ms = MillisecondsSince(start);
  if (BackupFiles() != (due == Due::kNothing ? 0 : 1)) {
    state.SkipWithError(due == Due::kNothing ? "the start-up made a backup not due"
                                             : "the start-up made no backup");
  }
  program.Quit();
  return {window_ms, window_cpu_ms, backup_ms};
}

// The generator's database was never closed by the program: its first start reads the tables
// through for damage, as a start after a crash does. Made before the measured starts, which
// follow an ordinary end.
void FirstStart() {
  static const bool started = [] {
    MakeDue(Due::kNothing);
    bench::Program program(Folder());
    program.Start();
    program.Quit();
    return true;
  }();
  (void)started;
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

void StartToInitialised(benchmark::State& state, Due due) {
  FirstStart();
  double program_ms = 0;
  double program_cpu_ms = 0;
  double backup_ms = 0;
  double open_ms = 0;
  for (auto _ : state) {
    const StartTimes times = StartProgram(state, due);
    program_ms += times.window_ms;
    program_cpu_ms += times.window_cpu_ms;
    backup_ms += times.backup_whole_ms;
    open_ms += OpenClipTableMs();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["clips"] = Folder().Clips();
  state.counters["start_ms"] = program_ms / runs;
  state.counters["start_cpu_ms"] = program_cpu_ms / runs;
  state.counters["backup_whole_ms"] = backup_ms / runs;
  state.counters["open_table_ms"] = open_ms / runs;
  state.counters["ratio"] = open_ms > 0 ? program_ms / open_ms : 0;
  state.counters["goal_ms"] = kGoalMs;
}

// An ordinary start: the monthly verify-and-optimize pass is not due.
void BM_StartToInitialised(benchmark::State& state) { StartToInitialised(state, Due::kBackup); }
// The start of the day the pass is due: it reads and rewrites both tables before the window.
void BM_StartWithOptimizationDue(benchmark::State& state) {
  StartToInitialised(state, Due::kBackupAndOptimization);
}
// A start with the backup at start-up switched off.
void BM_StartWithNoBackupDue(benchmark::State& state) { StartToInitialised(state, Due::kNothing); }

BENCHMARK(BM_StartToInitialised)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartWithOptimizationDue)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StartWithNoBackupDue)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
