// Opening the clip table through the table component and scrolling its first 50 rows of
// 100,000 in the order of a secondary index, beside the same work on the engine cursor alone:
// the component's overhead (goal: under 1.2 times the cursor's time). Each run reports both
// times and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bench_clip_table.h"
#include "dbengine/components/component_unit.h"
#include "dbengine/components/database_component.h"
#include "dbengine/components/table_component.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "support/temp_dir.h"

namespace {

constexpr int kRows = 100000;
constexpr int kScrolled = 50;
constexpr int kRounds = 50;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The clip table with 100,000 rows and an index on Title, in a temporary database.
class ClipDatabase {
 public:
  ClipDatabase() {
    database_.SetDatabaseName("Bench");
    database_.SetDirectory(folder_.str());
    database_.Open();
    bench::CreateClipTable("Bench", "ByTitle", "Title", dbc::ixCaseInsensitive);
    // Filled through the table component in one transaction, with the store's required dates.
    dbc::TLEDRATable table;
    table.SetDatabaseName("Bench");
    table.SetTableName("ClipTable");
    table.Open();
    database_.StartTransaction();
    for (int i = 0; i < kRows; ++i) {
      table.Append();
      table.FieldByName("Title").SetAsString("Clip " + std::to_string((i * 7919) % kRows));
      table.FieldByName("ParentId").SetAsInteger(2 + i % 6);
      bench::SetRequiredDates(table, 46000.0);
      table.Post();
    }
    database_.Commit();
  }

  dbc::TLEDRADatabase& Database() { return database_; }

 private:
  dbc::TComponentUnit unit_;
  testing_support::TempDir folder_;
  dbc::TLEDRADatabase database_;
};

// Opens, scrolls 50 rows reading three fields, closes; a checksum keeps the reads.
std::int64_t ScrollComponent(dbc::TLEDRADatabase&) {
  dbc::TLEDRATable table;
  table.SetDatabaseName("Bench");
  table.SetTableName("ClipTable");
  table.SetIndexName("ByTitle");
  table.Open();
  std::int64_t sum = 0;
  int row = 0;
  for (table.First(); !table.Eof() && row < kScrolled; table.Next(), ++row) {
    sum += table.FieldByName("Index").AsInteger() + table.FieldByName("ParentId").AsInteger() +
           static_cast<std::int64_t>(table.FieldByName("Title").AsString().size());
  }
  table.Close();
  return sum;
}

std::int64_t ScrollCursor(dbc::TLEDRADatabase& database) {
  dbe::TDataCursor cursor(*database.Handle());
  cursor.Open("ClipTable", false);
  cursor.SetIndexName("ByTitle");
  const std::int32_t index = cursor.GetTableFieldNumber("Index");
  const std::int32_t parent = cursor.GetTableFieldNumber("ParentId");
  const std::int32_t title = cursor.GetTableFieldNumber("Title");
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  std::vector<std::uint8_t> value(161);
  std::int64_t sum = 0;
  cursor.SetToBegin();
  for (int row = 0; row < kScrolled && cursor.GetNextRecord(record) == 0; ++row) {
    std::int32_t number = 0;
    cursor.GetField(index, record, std::span(reinterpret_cast<std::uint8_t*>(&number), 4));
    sum += number;
    cursor.GetField(parent, record, std::span(reinterpret_cast<std::uint8_t*>(&number), 4));
    sum += number;
    std::fill(value.begin(), value.end(), 0);
    cursor.GetField(title, record, value);
    sum += static_cast<std::int64_t>(std::string(reinterpret_cast<const char*>(value.data())).size());
  }
  cursor.CloseCursor(true);
  return sum;
}

void BM_OpenAndScrollFirst50(benchmark::State& state) {
  ClipDatabase clips;
  for (auto _ : state) {
    // Both once untimed, so that the table's files are in the cache for either.
    const std::int64_t expected = ScrollCursor(clips.Database());
    if (ScrollComponent(clips.Database()) != expected) {
      state.SkipWithError("the component and the cursor read different rows");
      return;
    }
    // Rounds alternate, so that the machine's load falls on both alike.
    double component_ms = 0;
    double cursor_ms = 0;
    for (int i = 0; i < kRounds; ++i) {
      auto start = Clock::now();
      benchmark::DoNotOptimize(ScrollComponent(clips.Database()));
      component_ms += MillisecondsSince(start) / kRounds;
      start = Clock::now();
      benchmark::DoNotOptimize(ScrollCursor(clips.Database()));
      cursor_ms += MillisecondsSince(start) / kRounds;
    }
    state.counters["component_ms"] = component_ms;
    state.counters["cursor_ms"] = cursor_ms;
    state.counters["ratio"] = component_ms / cursor_ms;
  }
}

}  // namespace

BENCHMARK(BM_OpenAndScrollFirst50)->Iterations(1)->Unit(benchmark::kMillisecond);
