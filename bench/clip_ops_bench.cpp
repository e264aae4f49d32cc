// The clip operations over the clip-store generator's database on the simulated desktop: the
// CSV export of every clip (100,000 by default; QVN_CLIP_OPS_BENCH_CLIPS) in MB/s with the
// export's peak memory, beside reading the same rows through the table component alone; and
// importing 10,000 typed lines, beside appending 10,000 rows directly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_program.h"
#include "mainwindow/form/clip_table_maker.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kImportLines = 10000;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Resident memory's high-water mark from now on (Linux: clear_refs "5" resets it).
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A line of /proc/self/status in kB ("VmHWM", "VmRSS"); 0 when unreadable.
double StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1);
  }
  return 0;
}

bench::ProgramFolder& Folder() {
  static bench::ProgramFolder folder(bench::ClipCountFrom("QVN_CLIP_OPS_BENCH_CLIPS"));
  return folder;
}

void BM_CsvExportOfAllClips(benchmark::State& state) {
  bench::Program program(Folder());
  program.Start();
  mainwindow::TMainForm& main = program.Main();
  const std::string file = Folder().AppDir() + "export.csv";
  double export_s = 0, read_s = 0, peak_kb = 0, bytes = 0;
  for (auto _ : state) {
    const double rss_kb = StatusKb("VmRSS");
    ResetPeakMemory();
    auto start = Clock::now();
    main.ExportClipsToFile(file, "", "*", false);
    export_s += SecondsSince(start);
    peak_kb = std::max(peak_kb, StatusKb("VmHWM") - rss_kb);
    bytes = static_cast<double>(std::filesystem::file_size(file));
    // The peer: the same rows read through the table component, every field's text taken.
    dbc::TLEDRATable& table = main.Store()->TableClips;
    start = Clock::now();
    std::size_t seen = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      for (const classlib::TField* field : table.Fields()) seen += field->AsString().size();
    }
    read_s += SecondsSince(start);
    benchmark::DoNotOptimize(seen);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["clips"] = Folder().Clips();
  state.counters["file_MB"] = bytes / 1e6;
  state.counters["export_MB_per_s"] = export_s > 0 ? bytes * runs / export_s / 1e6 : 0;
  state.counters["export_ms"] = export_s * 1000 / runs;
  state.counters["peer_table_read_ms"] = read_s * 1000 / runs;
  state.counters["ratio"] = read_s > 0 ? export_s / read_s : 0;
  state.counters["peak_extra_MB"] = peak_kb / 1024;
  std::filesystem::remove(file);
}
BENCHMARK(BM_CsvExportOfAllClips)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ImportTenThousandLines(benchmark::State& state) {
  bench::Program program(Folder());
  program.Start();
  mainwindow::TMainForm& main = program.Main();
  std::string text;
  for (int i = 0; i < kImportLines; ++i) text += "imported line " + std::to_string(i) + "\n";
  double import_s = 0, append_s = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    main.ImportClipLines(text, "\n", "Imported %datetime%");
    import_s += SecondsSince(start);
    // The peer: the same number of rows appended straight through the table component.
    dbc::TLEDRATable& table = main.Store()->TableClips;
    start = Clock::now();
    for (int i = 0; i < kImportLines; ++i) {
      testing_support::AppendClip(table, {4, "Imported", "appended line " + std::to_string(i), ""});
    }
    append_s += SecondsSince(start);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["lines"] = kImportLines;
  state.counters["import_ms"] = import_s * 1000 / runs;
  state.counters["peer_append_ms"] = append_s * 1000 / runs;
  state.counters["ratio"] = append_s > 0 ? import_s / append_s : 0;
}
BENCHMARK(BM_ImportTenThousandLines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
