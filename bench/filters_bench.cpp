// Filters over 20,000 clip rows (the clip workload's rows: a 200-character title, a 2 KB memo
// read through BLOB access, 30 fields) on the engine with its default caches, beside the same
// condition as a SQLite count(*) on the same rows: the quick search (LIKE over title and memo,
// every row tested), a search that matches nothing, the group filter that an index answers, and
// the two together. Each side runs its condition once before the timed run (warm); the rows
// shown are checked against a count made from the rows themselves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "dbengine/core/cursor/data_cursor.h"
#include "support/temp_dir.h"
#include "workload_engine.h"
#include "workload_rows.h"
#include "workload_sqlite.h"

namespace {

namespace wr = workload_rows;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kRows = 20000;
constexpr std::int32_t kGroup = 7;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Both tables, written once for every benchmark of the program (one engine instance at a time:
// the engine's side is the one member).
struct Tables {
  Tables() {
    const wr::Shape shape{kRows, 2048, 512};
    engine.Append(shape);
    sqlite.Append(shape);
    cursor.Open(workload_engine::kTable, false);
  }

  testing_support::TempDir engine_dir;
  testing_support::TempDir sqlite_dir;
  workload_engine::Side engine{engine_dir.str(), false};
  workload_sqlite::Side sqlite{sqlite_dir.str(), false};
  dbe::TDataCursor cursor{engine.Directory()};
};

Tables& Shared() {
  static const std::unique_ptr<Tables> tables = std::make_unique<Tables>();
  return *tables;
}

struct Condition {
  std::string engine;  // filter text
  std::string sqlite;  // WHERE clause
  std::int32_t expected;
};

std::int32_t RowsWhere(bool (*selected)(std::int32_t row)) {
  std::int32_t count = 0;
  for (std::int32_t row = 1; row <= kRows; ++row) count += selected(row) ? 1 : 0;
  return count;
}

bool Marked(std::int32_t row) { return wr::TitleMarked(row) || wr::MemoMarked(row); }
bool InGroup(std::int32_t row) { return row % wr::kGroups == kGroup; }

Condition QuickSearch(const std::string& word, std::int32_t expected) {
  const std::string pattern = "'%" + word + "%'";
  return {"Title LIKE " + pattern + " OR ClipText LIKE " + pattern,
          "title LIKE " + pattern + " OR clip_text LIKE " + pattern, expected};
}

void Run(benchmark::State& state, const Condition& condition) {
  Tables& tables = Shared();
  double engine_ms = 0;
  double sqlite_ms = 0;
  std::int32_t engine_shown = -1;
  std::int32_t sqlite_shown = -1;
  for (auto _ : state) {
    workload_engine::Side::Count(tables.cursor, condition.engine);
    auto start = Clock::now();
    engine_shown = workload_engine::Side::Count(tables.cursor, condition.engine);
    engine_ms = MillisecondsSince(start);
    tables.sqlite.Count(condition.sqlite);
    start = Clock::now();
    sqlite_shown = tables.sqlite.Count(condition.sqlite);
    sqlite_ms = MillisecondsSince(start);
  }
  if (engine_shown != condition.expected || sqlite_shown != condition.expected) {
    state.SkipWithError(("rows shown: engine " + std::to_string(engine_shown) + ", SQLite " +
                         std::to_string(sqlite_shown) + ", expected " +
                         std::to_string(condition.expected))
                            .c_str());
  }
  state.counters["engine_ms"] = engine_ms;
  state.counters["sqlite_ms"] = sqlite_ms;
  state.counters["ratio"] = engine_ms / sqlite_ms;
  state.counters["rows_shown"] = engine_shown;
}

void QuickSearchFilter(benchmark::State& state) {
  Run(state, QuickSearch(wr::kMarker, RowsWhere(Marked)));
}
void QuickSearchNoMatch(benchmark::State& state) { Run(state, QuickSearch("xyzzy", 0)); }
void GroupFilterByIndex(benchmark::State& state) {
  const std::string group = std::to_string(kGroup);
  Run(state, {"ParentId = " + group, "parent_id = " + group, RowsWhere(InGroup)});
}
void QuickSearchInGroup(benchmark::State& state) {
  const Condition search = QuickSearch(wr::kMarker, 0);
  const std::string group = std::to_string(kGroup);
  Run(state, {"(" + search.engine + ") AND ParentId = " + group,
              "(" + search.sqlite + ") AND parent_id = " + group,
              RowsWhere([](std::int32_t row) { return Marked(row) && InGroup(row); })});
}

BENCHMARK(QuickSearchFilter)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(QuickSearchNoMatch)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GroupFilterByIndex)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(QuickSearchInGroup)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
