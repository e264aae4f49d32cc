// The quick-paste menus over the generator's 100,000-clip database, headless on the simulated
// desktop: filling the main menu (goal under 50 ms), opening the "All Clips" submenu, and
// opening the submenu of the group with the most clips, whose rows are read once but of which
// only the shown ones are kept. Each opening reports its time and the peak memory it added.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#include "bench_program.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFillGoalMs = 50;
constexpr double kOpenGoalMs = 50;

bench::ProgramFolder& Folder() {
  static bench::ProgramFolder folder(bench::ClipCountFrom("QVN_QUICK_PASTE_BENCH_CLIPS"));
  return folder;
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process's resident size and its peak since the last reset, in MB (Linux /proc).
double StatusMb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return 0;
}
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The group whose clips are most numerous (ParentId), and their count.
std::pair<std::int32_t, std::int32_t> LargestGroup(mainwindow::TMainForm& main) {
  clipstore::ClipStore& store = *main.Store();
  dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
  query.Close();
  query.SQL().SetText("select ParentId, COUNT(*) AS Clips from " + store.TableClips.TableName() +
                      " GROUP BY ParentId ORDER BY Clips DESC TOP 1");
  query.ExecSQL();
  std::pair<std::int32_t, std::int32_t> largest{-1, 0};
  if (query.Active() && !query.IsEmpty()) {
    query.First();
    largest = {query.FieldByName("ParentId").AsInteger(), query.FieldByName("Clips").AsInteger()};
  }
  query.Close();
  return largest;
}

void BM_FillQuickPasteMenu(benchmark::State& state) {
  bench::Program program(Folder());
  program.Start();
  classlib::TMenu menu{"menu", ""};
  double total_ms = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    program.Main().FillQuickPaste(menu);
    total_ms += MillisecondsSince(start);
  }
  state.counters["clips"] = Folder().Clips();
  state.counters["items"] = static_cast<double>(menu.Items().size());
  state.counters["fill_ms"] = total_ms / static_cast<double>(state.iterations());
  state.counters["goal_ms"] = kFillGoalMs;
  state.counters["ratio"] = state.counters["fill_ms"] / kFillGoalMs;
}
BENCHMARK(BM_FillQuickPasteMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

// Opens the submenu of the group (a fresh fill each time, as a user's opening does).
void OpenGroupSubmenu(benchmark::State& state, bool largest) {
  bench::Program program(Folder());
  program.Start();
  mainwindow::TMainForm& main = program.Main();
  const auto [group, group_clips] =
      largest ? LargestGroup(main) : std::pair<std::int32_t, std::int32_t>{main.AllGroupIndex, 0};
  classlib::TMenuItem submenu{"submenu", ""};
  submenu.Tag = group;
  double total_ms = 0;
  double peak_mb = 0;
  for (auto _ : state) {
    ResetPeakMemory();
    const double before_mb = StatusMb("VmRSS");
    const Clock::time_point start = Clock::now();
    main.QuickPopupGroupPopup(submenu);
    total_ms += MillisecondsSince(start);
    peak_mb = std::max(peak_mb, StatusMb("VmHWM") - before_mb);
    main.QuickPopupGroupCloseUp(submenu);
  }
  main.QuickPopupGroupPopup(submenu);
  state.counters["clips"] = Folder().Clips();
  state.counters["group_clips"] = group_clips;
  state.counters["items"] = static_cast<double>(submenu.Items().size());
  state.counters["open_ms"] = total_ms / static_cast<double>(state.iterations());
  state.counters["goal_ms"] = kOpenGoalMs;
  state.counters["ratio"] = state.counters["open_ms"] / kOpenGoalMs;
  state.counters["peak_added_MB"] = peak_mb;
}

void BM_OpenAllClips(benchmark::State& state) { OpenGroupSubmenu(state, false); }
BENCHMARK(BM_OpenAllClips)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenLargestGroup(benchmark::State& state) { OpenGroupSubmenu(state, true); }
BENCHMARK(BM_OpenLargestGroup)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
