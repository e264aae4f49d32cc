// The program's start on the generator's 100,000-clip database (QVN_COLD_START_BENCH_CLIPS sets
// another count) with the start-up backup due: from constructing the main window to its
// start-up having run (`Initialised`: the window is up and captures), headless on the simulated
// desktop, beside the time to merely open the clip table with the table component, and the
// time until the backup written in the background is whole. The goal is under 2 s to the
// window. The database files are in the page cache: this is the program's own start-up cost.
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

// The start-up backup is due at every start (the option, on by default, set all the same). The
// verify-and-optimize pass is due once a month by default: a start either makes it or not.
void MakeBackupDue(bool optimization_due) {
  // The process clock is the simulated desktop's once the program exists: its "now".
  const std::int64_t last_optimization = optimization_due ? 0 : os::UnixSecondsNow();
  std::ofstream(Folder().AppDir() + "Quillvane.ini")
      << "[OptionsForm.rsPropSaver1]\r\nCheckBoxBackupOnStart.Checked=\"True\"\r\n"
      << "acNumberEditLastOptimizationDate.Value=" << last_optimization << "\r\n";
  std::filesystem::remove_all(Folder().AppDir() + "Backups");
  std::filesystem::create_directories(Folder().AppDir() + "Backups");
}

struct StartTimes {
  double window_ms;
  double window_cpu_ms;  // the main thread's, on a loaded machine the steadier figure
  double backup_whole_ms;
};

StartTimes StartProgram(benchmark::State& state, bool optimization_due) {
  const Clock::time_point start = Clock::now();
  const double cpu_start_ms = bench::ThreadCpuMilliseconds();
  bench::Program program(Folder());
  MakeBackupDue(optimization_due);
  program.Start(/*wait_for_backup=*/false);
  const double window_ms = MillisecondsSince(start);
  const double window_cpu_ms = bench::ThreadCpuMilliseconds() - cpu_start_ms;
  program.WaitForBackup();
  const double backup_ms = MillisecondsSince(start);
  if (BackupFiles() != 1) state.SkipWithError("the start-up made no backup");
  return {window_ms, window_cpu_ms, backup_ms};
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

void StartToInitialised(benchmark::State& state, bool optimization_due) {
  Folder();
  double program_ms = 0;
  double program_cpu_ms = 0;
  double backup_ms = 0;
  double open_ms = 0;
  for (auto _ : state) {
    const StartTimes times = StartProgram(state, optimization_due);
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
void BM_StartToInitialised(benchmark::State& state) { StartToInitialised(state, false); }
// The start of the day the pass is due: it reads and rewrites both tables before the window.
void BM_StartWithOptimizationDue(benchmark::State& state) { StartToInitialised(state, true); }

BENCHMARK(BM_StartToInitialised)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartWithOptimizationDue)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
