// Filters on a cursor over 100,000 clip rows with 1 KB of text each (text and description): the clip view's quick
// search (LIKE over the text fields, every record tested), the group filter that an index range
// answers, and the two together. Each iteration adds, activates and drops the filter, so the
// time covers the optimizer, the bitmap build and the visible keys; the table is warm.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/filters/clip_rows.h"
#include "support/temp_dir.h"

namespace {

constexpr std::int32_t kRows = 100000;
// The clip's text and its description: 512 characters each, the most a text field holds.
constexpr std::uint16_t kTextBytes = 512;

struct ClipTable {
  ClipTable() {
    // A warm table: the data file's cache holds every record (about 120 MB).
    instance.DataEngine().MaxDataBufferSize = 256 << 20;
    instance.DataEngine().MaxDataBufferCount = kRows + 1000;
    dbe::TDataCursor creator(directory);
    creator.SetTableName("Clips");
    creator.Exclusive = true;
    creator.CreateTable(dbe::clip_rows::Definition(kTextBytes, kTextBytes), false, false);
    cursor.Open("Clips", true);
    for (const auto& row : dbe::clip_rows::MakeRows(kRows, kTextBytes, kTextBytes, 42)) {
      dbe::clip_rows::Append(cursor, row);
    }
  }

  testing_support::TempDir dir;
  dbe::TEngineInstance instance;
  dbe::TDataSession& session = *instance.DataEngine().CreateSession();
  dbe::TDataDirectory directory{session, dir.str() + "/", "db"};
  dbe::TDataCursor cursor{directory};
};

ClipTable& Table() {
  static const std::unique_ptr<ClipTable> table = std::make_unique<ClipTable>();
  return *table;
}

std::string QuickSearch(const std::string& term) {
  const std::string pattern = "'%" + term + "%'";
  return "(LOWER(ClipText) LIKE " + pattern + " OR LOWER(Title) LIKE " + pattern +
         " OR LOWER(Application) LIKE " + pattern + " OR LOWER(Description) LIKE " + pattern +
         ")";
}

void RunFilter(benchmark::State& state, const std::string& text) {
  dbe::TDataCursor& cursor = Table().cursor;
  dbe::TCursorFilters& filters = dbe::TCursorFilters::Of(cursor);
  std::int64_t shown = 0;
  for (auto _ : state) {
    dbe::TFilter& filter =
        filters.AddFilter(nullptr, text, nullptr, nullptr, false, true, false, false);
    filters.ActivateFilter(&filter);
    shown = cursor.GetRecordCount();
    filters.DropFilter(&filter);
  }
  state.counters["records_shown"] = static_cast<double>(shown);
}

// "http" is in nearly every row of the fixture; "xyzzy" in none.
void QuickSearchFilter(benchmark::State& state) { RunFilter(state, QuickSearch("http")); }
void QuickSearchNoMatch(benchmark::State& state) { RunFilter(state, QuickSearch("xyzzy")); }
void GroupFilterByIndexRange(benchmark::State& state) { RunFilter(state, "ParentId = 7"); }
void QuickSearchInGroup(benchmark::State& state) {
  RunFilter(state, QuickSearch("http") + " AND ParentId = 7");
}

BENCHMARK(QuickSearchFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(QuickSearchNoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(GroupFilterByIndexRange)->Unit(benchmark::kMillisecond);
BENCHMARK(QuickSearchInGroup)->Unit(benchmark::kMillisecond);

}  // namespace
