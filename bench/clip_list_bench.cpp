// The clip list with 100,000 clips (QVN_CLIP_LIST_ROWS sets another count, e.g. 1000000): a
// refilter (the filter applied, the row count and the first
// visible page read through the grid model) for one search term, for three terms with a
// negation, for one term narrowed by a letter typed, for a group switch and for a virtual
// group; the time to the first visible page of a freshly opened table; the resident memory the
// listing adds per row; and marking the search term in a 200 KB clip text. Each figure is
// printed beside its goal and the ratio, the refilters with the process's resident and peak
// memory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_clip_table.h"
#include "clipstore/clip_store.h"
#include "dbengine/components/component_unit.h"
#include "dbengine/components/database_component.h"
#include "dbengine/components/engine_component.h"
#include "dbengine/components/table_component.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/clip_list/quick_search_filter.h"
#include "platform/classlib/data_source.h"
#include "platform/classlib/db_grid.h"
#include "platform/classlib/rich_memo.h"
#include "support/temp_dir.h"

namespace {

constexpr int kVisibleRows = 30;
using Clock = std::chrono::steady_clock;

int Rows() {
  static const int rows = [] {
    const char* text = std::getenv("QVN_CLIP_LIST_ROWS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 100000;
  }();
  return rows;
}

// The goals at 100,000 clips and at a million; a count in between takes the larger one's.
struct Goals {
  double search_ms;
  double group_switch_ms;
  double process_mb;
};

const Goals& GoalsForRows() {
  static const Goals small{100, 10, 200};
  static const Goals large{1000, 50, 300};
  return Rows() <= 100000 ? small : large;
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The process's peak resident memory so far (VmHWM).
double PeakResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  }
  return 0;
}

const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = {
      "river", "stone", "amber", "cloud", "maple", "north", "quartz", "ember", "delta", "lemon",
      "orbit", "pixel", "tango", "urban", "vivid", "woven", "yield", "zebra", "alpha", "bravo"};
  return words;
}

std::string Sentence(std::mt19937& random, int words) {
  std::uniform_int_distribution<std::size_t> pick(0, Words().size() - 1);
  std::string text;
  for (int i = 0; i < words; ++i) text += (i ? " " : "") + Words()[pick(random)];
  return text;
}

// The rows each benchmarked filter must show, counted from the clips as they are made.
struct ExpectedRows {
  int amber = 0;                  // "amber"
  int amber_river_not_zebra = 0;  // "amber river -zebra"
  int group = 0;                  // ParentId = 17
  int group_or_mail = 0;          // ParentId = 17 or Application = 'Mail'
};

// The clips (100,000 unless QVN_CLIP_LIST_ROWS says otherwise) in 50 groups, texts of 5 to 60
// words, in a temporary database; with QVN_CLIP_LIST_FOLDER, in that folder, kept for the next
// run of the same row count (a profile then sees the refilters rather than the appends).
class ClipTableFixture {
 public:
  ClipTableFixture() {
    // The engine's caches as the clip store sizes them when the program opens its database.
    dbc::TLEDRAEngine& engine = *dbc::GetDefaultEngine();
    engine.SetActive(false);
    engine.Settings().SetMaxTableDataBufferSize(clipstore::kClipStoreBufferBytes);
    engine.Settings().SetMaxTableIndexBufferSize(clipstore::kClipStoreBufferBytes);
    engine.Settings().SetMaxTableBlobBufferSize(clipstore::kClipStoreBufferBytes);
    const char* kept = std::getenv("QVN_CLIP_LIST_FOLDER");
    const std::string folder = kept != nullptr && *kept != 0 ? kept : folder_.str();
    // Written once the table is whole: a folder without it is made again.
    const std::string made_marker = folder + "/rows-" + std::to_string(Rows());
    const bool reuse = kept != nullptr && std::filesystem::exists(made_marker);
    if (kept != nullptr && !reuse) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
    }
    database_.SetDatabaseName("Bench");
    database_.SetDirectory(folder);
    database_.Open();
    dbc::TLEDRATable table;
    if (!reuse) {
      bench::CreateClipTable("Bench", "ByParent", "ParentId", 0);
      table.SetDatabaseName("Bench");
      table.SetTableName("ClipTable");
      table.Open();
    }
    std::mt19937 random(11);
    std::uniform_int_distribution<int> group(2, 51);
    std::uniform_int_distribution<int> length(5, 60);
    const char* applications[] = {"Editor", "Shell", "Browser", "Mail"};
    for (int i = 0; i < Rows(); ++i) {
      const int parent = group(random);
      const std::string title = Sentence(random, 3);
      const std::string text = Sentence(random, length(random));
      if (!reuse) {
        table.Append();
        table.FieldByName("ParentId").SetAsInteger(parent);
        table.FieldByName("Application").SetAsString(applications[i % 4]);
        table.FieldByName("Title").SetAsString(title);
        table.FieldByName("ClipText").SetAsString(text);
        bench::SetRequiredDates(table, 46000.0 + i / 1000.0);
        table.Post();
      }
      Count(parent, applications[i % 4], title + "\n" + text);
    }
    if (kept != nullptr && !reuse) {
      table.Close();
      std::ofstream(made_marker) << Rows() << "\n";
    }
  }

  const ExpectedRows& Expected() const { return expected_; }

 private:
  // The words are lower case and no application name holds a searched term.
  void Count(int parent, const std::string& application, const std::string& texts) {
    const auto has = [&](const char* term) { return texts.find(term) != std::string::npos; };
    expected_.amber += has("amber") ? 1 : 0;
    expected_.amber_river_not_zebra += has("amber") && has("river") && !has("zebra") ? 1 : 0;
    expected_.group += parent == 17 ? 1 : 0;
    expected_.group_or_mail += parent == 17 || application == "Mail" ? 1 : 0;
  }

  ExpectedRows expected_;
  dbc::TComponentUnit unit_;
  testing_support::TempDir folder_;
  dbc::TLEDRADatabase database_;
};

ClipTableFixture& Clips() {
  static ClipTableFixture clips;
  return clips;
}

// The clip table listed through the grid model, as the main window lists it.
struct Listing {
  Listing() {
    Clips();
    table.SetDatabaseName("Bench");
    table.SetTableName("ClipTable");
    source.SetDataSet(&table);
    grid.SetColumns({{"Index", "ID", false},
                     {"ParentId", "ParentId", false},
                     {"Title", "Title", true},
                     {"ClipText", "Clip Text", true},
                     {"Application", "Application", true}});
    grid.SetDataSource(&source);
  }

  // The filter applied, the rows counted and the first page read. With narrows, the filter is
  // one the last filter's rows hold, as typing one more letter makes it.
  std::int64_t Refilter(const std::string& filter, bool narrows = false) {
    if (filter.empty()) {
      table.SetFiltered(false);
    } else {
      if (narrows) {
        table.NarrowFilterText(filter);
      } else {
        table.SetFilterText(filter);
      }
      table.SetFiltered(true);
    }
    std::int64_t sum = grid.RowCount();
    for (int row = 0; row < kVisibleRows && row < grid.RowCount(); ++row) {
      sum += static_cast<std::int64_t>(grid.CellText(row, 3).size());
    }
    return sum;
  }

  dbc::TLEDRATable table;
  classlib::TDataSource source;
  classlib::TDBGrid grid{"tvClips"};
};

void ReportAgainstGoal(benchmark::State& state, double ms, double goal_ms) {
  state.counters["ours_ms"] = ms;
  state.counters["goal_ms"] = goal_ms;
  state.counters["ratio"] = ms / goal_ms;
}

// A refilter that shows other rows than the filter selects is no figure at all.
void CheckRows(benchmark::State& state, Listing& listing, int expected_rows) {
  const int rows = listing.grid.RowCount();
  state.counters["rows"] = rows;
  if (rows != expected_rows) state.SkipWithError("the rows shown are not the rows selected");
}

// Times the filter set after the one before it (none: a full refilter; a wider one: asked to
// narrow it).
void RunRefilters(benchmark::State& state, const std::string& filter, double goal_ms,
                  int expected_rows, const std::string& before = "") {
  Listing listing;
  listing.table.Open();
  // The first refilter of the opened table: the one that fills what later ones reuse.
  const auto first = Clock::now();
  listing.Refilter(filter);
  state.counters["first_ms"] = MillisecondsSince(first);
  double total_ms = 0;
  int runs = 0;
  for (auto _ : state) {
    listing.Refilter(before);
    const auto start = Clock::now();
    benchmark::DoNotOptimize(listing.Refilter(filter, !before.empty()));
    total_ms += MillisecondsSince(start);
    ++runs;
  }
  ReportAgainstGoal(state, total_ms / runs, goal_ms);
  CheckRows(state, listing, expected_rows);
  // With what the filter keeps between refilters (goal: the whole program under 200 MB at
  // 100,000 clips, 300 MB at a million).
  state.counters["process_mb"] = ResidentMegabytes();
  state.counters["peak_mb"] = PeakResidentMegabytes();
  state.counters["goal_process_mb"] = GoalsForRows().process_mb;
}

void BM_RefilterOneTerm(benchmark::State& state) {
  RunRefilters(state, mainwindow::BuildQuickSearchCondition("amber"),
               GoalsForRows().search_ms, Clips().Expected().amber);
}
BENCHMARK(BM_RefilterOneTerm)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefilterThreeTermsWithNegation(benchmark::State& state) {
  RunRefilters(state, mainwindow::BuildQuickSearchCondition("amber river -zebra"),
               GoalsForRows().search_ms,
               Clips().Expected().amber_river_not_zebra);
}
BENCHMARK(BM_RefilterThreeTermsWithNegation)->Unit(benchmark::kMillisecond)->Iterations(5);

// One more letter typed: "ambe" narrows to "amber", so only the rows "ambe" passed are tested.
// Reported beside, never instead of, the full refilter above.
void BM_RefilterNarrowingOneTerm(benchmark::State& state) {
  RunRefilters(state, mainwindow::BuildQuickSearchCondition("amber"), GoalsForRows().search_ms,
               Clips().Expected().amber, mainwindow::BuildQuickSearchCondition("ambe"));
}
BENCHMARK(BM_RefilterNarrowingOneTerm)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GroupSwitch(benchmark::State& state) {
  RunRefilters(state, "(ParentId = 17)", GoalsForRows().group_switch_ms,
               Clips().Expected().group);
}
BENCHMARK(BM_GroupSwitch)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VirtualGroup(benchmark::State& state) {
  RunRefilters(state, "( ((ParentId = 17)) OR (Application = 'Mail') )",
               GoalsForRows().search_ms,
               Clips().Expected().group_or_mail);
}
BENCHMARK(BM_VirtualGroup)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstVisiblePage(benchmark::State& state) {
  double total_ms = 0;
  int runs = 0;
  for (auto _ : state) {
    Listing listing;
    const auto start = Clock::now();
    listing.table.Open();
    benchmark::DoNotOptimize(listing.Refilter(""));
    total_ms += MillisecondsSince(start);
    ++runs;
  }
  ReportAgainstGoal(state, total_ms / runs, 100);
}
BENCHMARK(BM_FirstVisiblePage)->Unit(benchmark::kMillisecond)->Iterations(5);

// What listing every row and scrolling through all of them adds to the process: the grid
// keeps a bounded number of pages, so the figure per row stays small.
void BM_ResidentMemoryPerRow(benchmark::State& state) {
  Clips();
  for (auto _ : state) {
    const double before = ResidentMegabytes();
    Listing listing;
    listing.table.Open();
    std::int64_t sum = 0;
    for (int row = 0; row < listing.grid.RowCount(); row += 7) {
      sum += static_cast<std::int64_t>(listing.grid.CellText(row, 2).size());
    }
    benchmark::DoNotOptimize(sum);
    const double added = ResidentMegabytes() - before;
    state.counters["added_mb"] = added;
    state.counters["bytes_per_row"] = added * (1 << 20) / Rows();
    state.counters["process_mb"] = ResidentMegabytes();
    state.counters["peak_mb"] = PeakResidentMegabytes();
    state.counters["goal_process_mb"] = GoalsForRows().process_mb;
    state.counters["ratio"] = ResidentMegabytes() / GoalsForRows().process_mb;
  }
}
BENCHMARK(BM_ResidentMemoryPerRow)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HighlightIn200KbText(benchmark::State& state) {
  std::mt19937 random(5);
  std::string text;
  while (text.size() < 200 * 1024) text += Sentence(random, 12) + "\r\n";
  classlib::TRichMemo memo("MemoRichEdit");
  memo.SetText(text);
  double total_ms = 0;
  int runs = 0;
  int marks = 0;
  for (auto _ : state) {
    memo.FormatRange(0, memo.TextLength(), memo.FontColor, memo.Color, 0);
    const auto start = Clock::now();
    marks = mainwindow::TMainForm::MarkAllWords(memo, "amber", clMaroon, clYellow, true);
    total_ms += MillisecondsSince(start);
    ++runs;
  }
  ReportAgainstGoal(state, total_ms / runs, 100);
  state.counters["marks"] = marks;
}
BENCHMARK(BM_HighlightIn200KbText)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
