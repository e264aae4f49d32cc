// The program's start on the generator's 100,000-clip database: from constructing the main
// window to its start-up having run (`Initialised`), headless on the simulated desktop, beside
// the time to merely open the clip table with the table component. The goal is under 2 s.
// The database files are in the page cache: this is the program's own start-up cost.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_program.h"
#include "dbengine/components/component_unit.h"
#include "dbengine/components/database_component.h"
#include "dbengine/components/table_component.h"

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

double StartProgramMs() {
  const Clock::time_point start = Clock::now();
  bench::Program program(Folder());
  program.Start();
  return MillisecondsSince(start);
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
  Folder();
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
