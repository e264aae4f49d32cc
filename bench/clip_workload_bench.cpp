// The clip workload on the engine and on SQLite, each side and phase in a process of its own:
// rows of 30 fields with a 200-character title, a 2 KB memo and a 20 KB BLOB, appended in
// transactions of 100 with every commit on disk (the engine with forced flushes, SQLite in WAL
// mode with synchronous=FULL, and SQLite again with the BLOBs in a table of their own); then
// 10,000 random key lookups and a full scan in creation-date order, each in two shapes: reading
// title and memo, and reading title and BLOB; a LIKE '%word%' over title and memo and the rows
// of one group (the clip list's group switch, through the ParentId index), both timed warm.
// Every phase checks its counts and bytes; each side reports its wall and CPU time, their ratios
// to SQLite's and its peak resident size. With valgrind on PATH (and QVN_CLIP_INSTRUCTIONS not
// 0) every phase but the append runs once more per side under callgrind, which counts the
// instructions of its reads alone (the table already open; see phase_span.h), printed beside
// the CPU ratios. A second benchmark prints appends and lookups as a series over the
// table size: 10,000 and 20,000 rows, and 100,000 and 1,000,000 too when QVN_CLIP_SERIES_LARGE
// is set.
// CPU time is taken twice: over the phase's own span in the child (its thread), and over the
// whole child from exec to exit (its rusage), which is what a person's fresh start meets:
// loading, the engine's start-up and shutdown, and the time the kernel spends reading files on
// the process's behalf. Each figure is the median of QVN_CLIP_ROUNDS runs (3 unless given), the
// sides taking turns at going first; the first benchmark prints its figures as a table.
// --rows=N or QVN_CLIP_ROWS sets the first benchmark's row count (20,000 unless given; 100,000
// takes some minutes). For quicker rounds on one phase, QVN_CLIP_PHASES names the first
// benchmark's phases (comma-separated; "lookup" and "scan" stand for both their shapes; all
// unless given) and QVN_CLIP_FOLDER keeps each side's table in <folder>/<side> across runs, so
// that "scan,like" reads the rows an earlier run with "append" left there.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <type_traits>
#include <string>
#include <vector>

#include "callgrind_count.h"
#include "child_run.h"
#include "phase_span.h"
#include "support/temp_dir.h"
#include "thread_cpu_time.h"
#include "workload_engine.h"
#include "workload_sqlite.h"
#include "workload_rows.h"

namespace {

namespace wr = workload_rows;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kLookups = 10000;

// --- One phase in a child process --------------------------------------------------------------

struct PhaseOutcome {
  double ms = 0;
  std::int64_t count = 0;
  std::int64_t bytes = 0;
  double cpu_ms = 0;  // the phase's thread's CPU time over the same span as ms
};

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool IsLookup(const std::string& phase) { return phase.rfind("lookup", 0) == 0; }
bool IsScan(const std::string& phase) { return phase.rfind("scan", 0) == 0; }
wr::Reading ReadingOf(const std::string& phase) {
  return phase.ends_with("_blob") ? wr::Reading::kBlob : wr::Reading::kMemo;
}

template <typename Side, typename... Args>
PhaseOutcome RunPhaseOn(const std::string& phase, const wr::Shape& shape, Args&&... args) {
  PhaseOutcome outcome;
  bench::PhaseSpan span;
  if (phase == "like" || phase == "group") {
    // Warm: the same filter once before the timed one.
    const std::string condition = phase == "like" ? Side::LikeCondition() : Side::GroupCondition();
    Side side(args...);
    if constexpr (std::is_same_v<Side, workload_engine::Side>) {
      dbe::TDataCursor cursor(side.Directory());
      cursor.Open(workload_engine::kTable, false);
      side.Count(cursor, condition);
      const auto start = Clock::now();
      const double cpu_start = bench::ThreadCpuMilliseconds();
      span.Run([&] { outcome.count = side.Count(cursor, condition); });
      outcome.cpu_ms = bench::ThreadCpuMilliseconds() - cpu_start;
      outcome.ms = MillisecondsSince(start);
    } else {
      side.Count(condition);
      const auto start = Clock::now();
      const double cpu_start = bench::ThreadCpuMilliseconds();
      span.Run([&] { outcome.count = side.Count(condition); });
      outcome.cpu_ms = bench::ThreadCpuMilliseconds() - cpu_start;
      outcome.ms = MillisecondsSince(start);
    }
    return outcome;
  }
  const auto start = Clock::now();
  const double cpu_start = bench::ThreadCpuMilliseconds();
  {
    Side side(args...);
    std::int32_t count = shape.rows;
    if (phase == "append") {
      outcome.bytes = side.Append(shape);
    } else if (IsLookup(phase)) {
      outcome.bytes =
          side.Lookup(wr::LookupKeys(shape.rows, kLookups), ReadingOf(phase), count, span);
    } else {
      outcome.bytes = side.Scan(ReadingOf(phase), count, span);
    }
    outcome.count = count;
  }
  outcome.cpu_ms = bench::ThreadCpuMilliseconds() - cpu_start;
  outcome.ms = MillisecondsSince(start);
  return outcome;
}

// argv: --child <side> <phase> <folder> <rows> <memo bytes> <BLOB bytes>
int RunChild(char** argv) {
  const std::string side = argv[2];
  const std::string phase = argv[3];
  const std::string folder = argv[4];
  const wr::Shape shape{std::stoi(argv[5]), std::stoul(argv[6]), std::stoul(argv[7])};
  try {
    const PhaseOutcome outcome =
        side == "engine" ? RunPhaseOn<workload_engine::Side>(phase, shape, folder)
                         : RunPhaseOn<workload_sqlite::Side>(phase, shape, folder, side == "split");
    std::cout << outcome.ms << ' ' << outcome.count << ' ' << outcome.bytes << ' '
              << outcome.cpu_ms << std::endl;
    return 0;
  } catch (const std::exception& error) {
    std::cerr << side << ' ' << phase << ": " << error.what() << std::endl;
    return 1;
  }
}

// --- The driver ---------------------------------------------------------------------------------

struct Measured {
  PhaseOutcome outcome;
  double process_cpu_ms = 0;  // the child's whole CPU time: start-up, the phase and the exit
  double process_user_ms = 0;  // its user part; the rest is the kernel's work for it
  double peak_mb = 0;
};

std::vector<std::string> ChildArguments(const std::string& side, const std::string& phase,
                                        const std::string& folder, const wr::Shape& shape) {
  return {"--child", side, phase, folder, std::to_string(shape.rows),
          std::to_string(shape.memo_bytes), std::to_string(shape.blob_bytes)};
}

Measured RunChildPhase(const std::string& side, const std::string& phase,
                       const std::string& folder, const wr::Shape& shape) {
  const bench_support::ChildResult child =
      bench_support::RunSelf(ChildArguments(side, phase, folder, shape));
  Measured measured;
  std::istringstream line(child.output);
  line >> measured.outcome.ms >> measured.outcome.count >> measured.outcome.bytes >>
      measured.outcome.cpu_ms;
  measured.process_cpu_ms = child.cpu_ms;
  measured.process_user_ms = child.user_ms;
  measured.peak_mb = child.peak_mb;
  return measured;
}

// The counts and bytes every side must report.
PhaseOutcome Expected(const std::string& phase, const wr::Shape& shape) {
  if (phase == "append") {
    return {0, shape.rows,
            static_cast<std::int64_t>(shape.rows) *
                static_cast<std::int64_t>(shape.memo_bytes + shape.blob_bytes)};
  }
  const auto row_bytes = static_cast<std::int64_t>(
      wr::kTitleBytes +
      (ReadingOf(phase) == wr::Reading::kMemo ? shape.memo_bytes : shape.blob_bytes));
  if (IsLookup(phase)) return {0, kLookups, kLookups * row_bytes};
  if (IsScan(phase)) return {0, shape.rows, shape.rows * row_bytes};
  if (phase == "group") return {0, wr::GroupRows(shape.rows), 0};
  return {0, wr::MarkedRows(shape.rows), 0};
}

// The side's folder: a fresh temporary one, or <kept>/<side>, made when missing and left there.
class SideFolder {
 public:
  SideFolder(const std::string& kept, const std::string& side) {
    if (kept.empty()) {
      temporary_.emplace();
      path_ = temporary_->str();
    } else {
      path_ = kept + "/" + side;
      std::filesystem::create_directories(path_);
    }
  }
  const std::string& str() const { return path_; }
  // An append starts from an empty folder, whichever round it is.
  void Empty() const {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      std::filesystem::remove_all(entry.path());
    }
  }

 private:
  std::optional<testing_support::TempDir> temporary_;
  std::string path_;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One side's figures of one phase, a value per round.
struct Rounds {
  std::vector<double> ms, cpu_ms, process_cpu_ms, process_user_ms;
};

// Prints each phase's medians side by side, and each other side's over SQLite's.
void PrintTable(const std::vector<std::string>& sides, const std::vector<std::string>& phases,
                const std::map<std::string, Rounds>& figures,
                const std::map<std::string, double>& peaks, const wr::Shape& shape, int rounds) {
  std::printf("\nclip workload, %d rows: CPU ms, medians of %d fresh processes a side and phase, "
              "the sides taking turns\n  phase: the phase's own span; process: exec to exit; "
              "user: the process's user part (the rest is the kernel's)\n",
              shape.rows, rounds);
  std::printf("%-12s", "phase");
  for (const std::string& side : sides) {
    std::printf(" | %-6s %9s %9s %9s", side.c_str(), "phase", "process", "user");
  }
  for (const std::string& side : sides) {
    if (side != "sqlite") std::printf(" | %-6s/sqlite %7s %7s %7s", side.c_str(), "phase", "process", "user");
  }
  std::printf("\n");
  for (const std::string& phase : phases) {
    std::printf("%-12s", phase.c_str());
    for (const std::string& side : sides) {
      const Rounds& of = figures.at(phase + "_" + side);
      std::printf(" | %-6s %9.2f %9.2f %9.2f", "", Median(of.cpu_ms), Median(of.process_cpu_ms),
                  Median(of.process_user_ms));
    }
    const Rounds& sqlite = figures.at(phase + "_sqlite");
    for (const std::string& side : sides) {
      if (side == "sqlite") continue;
      const Rounds& of = figures.at(phase + "_" + side);
      std::printf(" | %-13s %7.2f %7.2f %7.2f", "", Median(of.cpu_ms) / Median(sqlite.cpu_ms),
                  Median(of.process_cpu_ms) / Median(sqlite.process_cpu_ms),
                  Median(of.process_user_ms) / Median(sqlite.process_user_ms));
    }
    std::printf("\n");
  }
  std::printf("%-12s", "peak MB");
  for (const std::string& side : sides) std::printf(" | %-6s %29.1f", side.c_str(), peaks.at(side));
  std::printf("\n");
  std::fflush(stdout);
}

// The rows a phase's instructions are shared over: its lookups, or the table's rows.
double UnitsOf(const std::string& phase, const wr::Shape& shape) {
  return IsLookup(phase) ? kLookups : shape.rows;
}

// Prints each phase's instructions (millions, and thousands a lookup or row), the other sides'
// over SQLite's, beside the CPU ratios of the first table.
void PrintInstructions(const std::vector<std::string>& sides,
                       const std::vector<std::string>& phases,
                       const std::map<std::string, Rounds>& figures,
                       const std::map<std::string, double>& instructions,
                       const wr::Shape& shape) {
  std::printf("\ninstructions of the phase's reads (callgrind, the table already open): "
              "millions, and thousands a lookup or row; the ratios to SQLite's beside the CPU "
              "ratios (the phase's own span, and exec to exit)\n");
  std::printf("%-12s", "phase");
  for (const std::string& side : sides) std::printf(" | %-6s %9s %7s", side.c_str(), "M", "k/row");
  for (const std::string& side : sides) {
    if (side == "sqlite") continue;
    std::printf(" | %-6s/sqlite %7s %7s %7s", side.c_str(), "instr", "cpu", "process");
  }
  std::printf("\n");
  for (const std::string& phase : phases) {
    if (!instructions.contains(phase + "_sqlite")) continue;
    std::printf("%-12s", phase.c_str());
    for (const std::string& side : sides) {
      const double count = instructions.at(phase + "_" + side);
      std::printf(" | %-6s %9.1f %7.2f", "", count / 1e6, count / 1e3 / UnitsOf(phase, shape));
    }
    const Rounds& sqlite = figures.at(phase + "_sqlite");
    for (const std::string& side : sides) {
      if (side == "sqlite") continue;
      const Rounds& of = figures.at(phase + "_" + side);
      std::printf(" | %-13s %7.2f %7.2f %7.2f", "",
                  instructions.at(phase + "_" + side) / instructions.at(phase + "_sqlite"),
                  Median(of.cpu_ms) / Median(sqlite.cpu_ms),
                  Median(of.process_cpu_ms) / Median(sqlite.process_cpu_ms));
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

// Whether the phases but the append also run under callgrind: valgrind is on PATH and
// QVN_CLIP_INSTRUCTIONS is not 0.
bool CountInstructions() {
  const char* wanted = std::getenv("QVN_CLIP_INSTRUCTIONS");
  if (wanted != nullptr && std::string(wanted) == "0") return false;
  return bench_support::CallgrindAvailable();
}

// Runs the phases in order, each phase on every side before the next phase, the sides taking
// turns at going first round by round; each run is a fresh process on the side's folder (fresh
// unless kept). Sets the counters <phase>_<side>_ms, _cpu_ms and _process_cpu_ms, the ratios
// _ratio, _cpu_ratio and _process_cpu_ratio (against SQLite with its BLOBs inline), all medians
// of the rounds, and peak_<side>_MB; prints them as a table. With count_instructions, each phase
// but the append runs once more per side under callgrind, setting <phase>_<side>_instructions
// and _instruction_ratio, printed as a second table. False when a phase reported other counts
// or bytes than expected, or a callgrind run failed.
bool RunSides(benchmark::State& state, const std::vector<std::string>& sides,
              const std::vector<std::string>& phases, const wr::Shape& shape, int rounds,
              const std::string& kept_folder = {}, bool count_instructions = false) {
  std::map<std::string, Rounds> figures;
  std::map<std::string, double> peaks;
  std::map<std::string, double> instructions;
  const testing_support::TempDir profiles;
  std::map<std::string, std::unique_ptr<SideFolder>> folders;
  for (const std::string& side : sides) {
    folders[side] = std::make_unique<SideFolder>(kept_folder, side);
  }
  bool sound = true;
  for (const std::string& phase : phases) {
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t turn = 0; turn < sides.size(); ++turn) {
        const std::string& side = sides[(turn + static_cast<std::size_t>(round)) % sides.size()];
        const SideFolder& folder = *folders[side];
        if (phase == "append") folder.Empty();
        const Measured measured = RunChildPhase(side, phase, folder.str(), shape);
        const PhaseOutcome expected = Expected(phase, shape);
        if (measured.outcome.count != expected.count || measured.outcome.bytes != expected.bytes) {
          std::cerr << side << ' ' << phase << ": " << measured.outcome.count << " rows, "
                    << measured.outcome.bytes << " bytes; expected " << expected.count << ", "
                    << expected.bytes << std::endl;
          sound = false;
        }
        Rounds& of = figures[phase + "_" + side];
        of.ms.push_back(measured.outcome.ms);
        of.cpu_ms.push_back(measured.outcome.cpu_ms);
        of.process_cpu_ms.push_back(measured.process_cpu_ms);
        of.process_user_ms.push_back(measured.process_user_ms);
        peaks[side] = std::max(peaks[side], measured.peak_mb);
      }
    }
    if (!count_instructions || phase == "append") continue;
    for (const std::string& side : sides) {
      const std::optional<std::int64_t> counted = bench_support::CallgrindInstructions(
          bench::kPhaseSpanFunction, ChildArguments(side, phase, folders[side]->str(), shape),
          profiles.str() + "/callgrind.out");
      if (!counted) {
        std::cerr << side << ' ' << phase << ": the callgrind run failed" << std::endl;
        sound = false;
        continue;
      }
      instructions[phase + "_" + side] = static_cast<double>(*counted);
    }
  }
  for (const std::string& side : sides) state.counters["peak_" + side + "_MB"] = peaks[side];
  for (const std::string& phase : phases) {
    const Rounds& sqlite = figures[phase + "_sqlite"];
    for (const std::string& side : sides) {
      const Rounds& of = figures[phase + "_" + side];
      const std::string name = phase + "_" + side;
      state.counters[name + "_ms"] = Median(of.ms);
      state.counters[name + "_cpu_ms"] = Median(of.cpu_ms);
      state.counters[name + "_process_cpu_ms"] = Median(of.process_cpu_ms);
      state.counters[name + "_process_user_ms"] = Median(of.process_user_ms);
      if (side != "sqlite") {
        state.counters[name + "_ratio"] = Median(of.ms) / Median(sqlite.ms);
        state.counters[name + "_cpu_ratio"] = Median(of.cpu_ms) / Median(sqlite.cpu_ms);
        state.counters[name + "_process_cpu_ratio"] =
            Median(of.process_cpu_ms) / Median(sqlite.process_cpu_ms);
      }
      if (instructions.contains(name)) {
        state.counters[name + "_instructions"] = instructions[name];
        if (side != "sqlite" && instructions.contains(phase + "_sqlite")) {
          state.counters[name + "_instruction_ratio"] =
              instructions[name] / instructions[phase + "_sqlite"];
        }
      }
    }
  }
  PrintTable(sides, phases, figures, peaks, shape, rounds);
  if (!instructions.empty()) PrintInstructions(sides, phases, figures, instructions, shape);
  return sound;
}

// QVN_CLIP_ROWS (which --rows=N sets), else 20,000.
std::int32_t WorkloadRows() {
  const char* rows = std::getenv("QVN_CLIP_ROWS");
  return rows != nullptr ? std::max(100, std::atoi(rows)) : 20000;
}

// QVN_CLIP_ROUNDS, else 3: each figure is the median of this many runs.
int WorkloadRounds() {
  const char* rounds = std::getenv("QVN_CLIP_ROUNDS");
  return rounds != nullptr ? std::max(1, std::atoi(rounds)) : 3;
}

// The phases QVN_CLIP_PHASES lists, in its order; empty when it names another phase.
std::vector<std::string> WorkloadPhases() {
  static const std::vector<std::string> kAll = {"append",    "lookup_memo", "lookup_blob",
                                                "scan_memo", "scan_blob",   "like",
                                                "group"};
  const char* listed = std::getenv("QVN_CLIP_PHASES");
  if (listed == nullptr || *listed == 0) return kAll;
  std::vector<std::string> phases;
  std::istringstream names(listed);
  for (std::string name; std::getline(names, name, ',');) {
    if (name == "lookup" || name == "scan") {
      phases.push_back(name + "_memo");
      phases.push_back(name + "_blob");
      continue;
    }
    if (std::find(kAll.begin(), kAll.end(), name) == kAll.end()) return {};
    phases.push_back(name);
  }
  return phases;
}

std::string KeptFolder() {
  const char* folder = std::getenv("QVN_CLIP_FOLDER");
  return folder != nullptr ? folder : "";
}

// Sides: engine, SQLite with BLOBs inline, SQLite with BLOBs in their own table.
void BM_ClipWorkload(benchmark::State& state) {
  const wr::Shape shape{WorkloadRows(), 2048, 20 * 1024};
  const std::vector<std::string> phases = WorkloadPhases();
  if (phases.empty()) {
    state.SkipWithError("QVN_CLIP_PHASES names a phase other than append, lookup(_memo, _blob), "
                        "scan(_memo, _blob), like, group");
    return;
  }
  for (auto _ : state) {
    if (!RunSides(state, {"engine", "sqlite", "split"}, phases, shape, WorkloadRounds(),
                  KeptFolder(), CountInstructions())) {
      state.SkipWithError("a phase read other counts or bytes than it wrote");
    }
  }
  state.counters["rows"] = shape.rows;
}

// Appends and lookups as the table grows; 512-byte BLOBs at a million rows.
void BM_ClipSeries(benchmark::State& state) {
  const auto rows = static_cast<std::int32_t>(state.range(0));
  const wr::Shape shape{rows, 2048, rows >= 1000000 ? 512u : 20u * 1024u};
  for (auto _ : state) {
    if (!RunSides(state, {"engine", "sqlite"}, {"append", "lookup_memo", "lookup_blob"}, shape,
                  1)) {
      state.SkipWithError("a phase read other counts or bytes than it wrote");
    }
  }
  state.counters["rows"] = rows;
}

}  // namespace

BENCHMARK(BM_ClipWorkload)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc >= 8 && std::string(argv[1]) == "--child") return RunChild(argv);
  // --rows=N is ours; the rest go to the benchmark library.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--rows=", 0) == 0) {
      ::setenv("QVN_CLIP_ROWS", arg.c_str() + 7, 1);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  // The series runs to 1,000,000 rows only when asked: that takes a long while.
  auto* series = benchmark::RegisterBenchmark("BM_ClipSeries", BM_ClipSeries);
  series->Arg(10000)->Arg(20000);
  if (std::getenv("QVN_CLIP_SERIES_LARGE") != nullptr) series->Arg(100000)->Arg(1000000);
  series->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
