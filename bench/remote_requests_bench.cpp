// Request round trips of a remote session over loopback to the tests' server, beside the same
// calls on a local folder: 10,000 table lookups (TableExists asks the server each time for a
// table no cursor holds open), through a cursor 10,000 appends and 10,000 key lookups by
// RecordID, and over 10,000 records a filtered scan and a SELECT.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/filters/cursor_filters.h"
#include "dbengine/query/query_statement.h"
#include "server/test_server.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLookups = 10'000;

// The one-field table "Name VARCHAR(10)" with the RecordID primary index.
dbe::TTableDefinition NameTable() {
  dbe::TFieldDescriptor field;
  field.Name = "Name";
  field.DataType = dbe::FieldTypeToDataType[classlib::ftString];
  field.SubType = dbe::FieldTypeToSubType[classlib::ftString];
  field.Size = 10;
  // Comes after the type, subtype and size are set, since the field is all it has to work from.
  dbe::ComputePhysicalSize(field);
  field.FieldNumber = 1;
  field.Offset = 25;
  dbe::TTableDefinition definition;
  definition.Fields = {field};
  definition.PrimaryIndex = dbe::DefaultPrimaryIndexDescriptor();
  return definition;
}

// Even turns ask for a table that exists and odd turns for one that doesn't, so 5,000 hits and
// 5,000 misses share the time. DoNotOptimize keeps the unused answers from being optimised away.
double LookupsMs(dbe::TDataDirectory& directory) {
  const auto start = Clock::now();
  for (int i = 0; i < kLookups; ++i) {
    benchmark::DoNotOptimize(directory.TableExists(i % 2 == 0 ? "Clips" : "Missing", false, false));
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Both sides look at the same folder: the table is made through the local directory, then the
// server is started on that folder and a second session of the same engine connects to it.
void BM_TableLookups(benchmark::State& state) {
  testing_support::TempDir folder;
  dbe::TEngineInstance instance;
  dbe::TDataEngine& engine = instance.DataEngine();
  dbe::TDataSession& local = *engine.CreateSession();
  dbe::TDataDirectory local_directory(local, folder.str() + "/", "Remote");
  dbe::TDataTable& table =
      local_directory.CreateTable("Clips", NameTable(), false);
  // Given back before the look-ups, because a table held open would spare the remote session its
  // requests.
  local_directory.ReleaseTable(table, false, false, nullptr, nullptr);
  dbe::TTestServer server(engine, {.Folder = folder.str() + "/"});
  dbe::TDataSession& remote = *engine.CreateSession();
  remote.SetRemote(true);
  // The port is asked of the running server, so the server has to be constructed before this.
  remote.RemotePort = server.Port();
  remote.RemoteUser = "user";
  remote.RemotePassword = "secret";
  dbe::TDataDirectory& remote_directory = *remote.OpenDirectory("Remote", "", 0, false, false);
  double remote_ms = 0;
  double local_ms = 0;
  for (auto _ : state) {
    remote_ms = LookupsMs(remote_directory);
    local_ms = LookupsMs(local_directory);
  }
  state.counters["remote_ms"] = remote_ms;
  state.counters["local_ms"] = local_ms;
  state.counters["ratio"] = remote_ms / local_ms;
  // Done by hand while the server is still up; at the end of the scope the server is destroyed
  // before the engine instance that owns the session.
  remote.Logout();
}

BENCHMARK(BM_TableLookups)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int kRecords = 10'000;
// Where KeyLookupsMs writes the four bytes of a RecordID inside the record buffer, so they fill
// bytes 5 to 8.
constexpr std::size_t kRecordIDOffset = 5;

// Appends "n0" to "n9999", at most five characters, so they fit the ten of the Name field. Only
// Name is written; KeyLookupsMs relies on the new records having RecordIDs 1 to kRecords, so it
// must run after this, on a table that started empty.
double AppendsMs(dbe::TDataCursor& cursor) {
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
  const auto start = Clock::now();
  for (int i = 0; i < kRecords; ++i) {
    cursor.InitRecord(record);
    const std::string name = "n" + std::to_string(i);
    cursor.PutField(1, record,
                    std::span(reinterpret_cast<const std::uint8_t*>(name.c_str()), name.size() + 1));
    cursor.AppendRecord(record, true, true, false, false, false);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Looks up each RecordID once. 7919 shares no factor with 10,000, so the products modulo 10,000
// hit each remainder exactly once: turns 0, 1 and 2 ask for 1, 7920 and 5839. A change to kRecords
// must keep the two without a common factor.
double KeyLookupsMs(dbe::TDataCursor& cursor) {
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
  int found = 0;
  const auto start = Clock::now();
  for (int i = 0; i < kRecords; ++i) {
    // RecordIDs 1..kRecords in a scattered order.
    const std::int32_t id = static_cast<std::int32_t>((static_cast<std::int64_t>(i) * 7919) % kRecords) + 1;
    // FindKey is handed the whole record, so the key is put where the RecordID lies in it, as a
    // little-endian number.
    dbe::WriteInt32LE(id, std::span(record).subspan(kRecordIDOffset, 4));
    found += cursor.FindKey(false, record, 0, false, 0) ? 1 : 0;
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // Checked after the clock is read. A missed key ends the run, so no time is reported for
  // look-ups that failed.
  if (found != kRecords) throw std::runtime_error("a key lookup missed");
  return ms;
}

// The "Clips" table served over loopback beside a local twin, each open in a cursor; members
// go in reverse (the cursors, the server, the engine, the folders).
struct ServedAndLocalTables {
  // The body runs after all the members are initialised, so both directories are open and both
  // tables made by now.
  ServedAndLocalTables() {
    remote_cursor->Open("Clips", false);
    local_cursor->Open("Clips", false);
  }

  // From here on the order of the members is the order of the set-up, because their initialisers
  // do the work. Moving one above something it uses would make it read a member that isn't
  // initialised yet.
  testing_support::TempDir served;
  testing_support::TempDir local_folder;
  dbe::TEngineInstance instance;
  dbe::TDataEngine& engine = instance.DataEngine();
  dbe::TDataSession& local = *engine.CreateSession();
  // Both tables exist before the server starts and the directories open.
  bool tables_made = MakeTables();
  dbe::TTestServer server{engine, {.Folder = served.str() + "/"}};
  dbe::TDataSession& remote = *engine.CreateSession();
  dbe::TDataDirectory& local_directory =
      *local.OpenDirectory("Local", local_folder.str() + "/", 0, false, false);
  // The helper uses both remote and server, so this has to stay below them.
  dbe::TDataDirectory& remote_directory = ConnectedRemoteDirectory();
  // Held by pointer so that a benchmark can close the cursors itself, before it logs the session
  // out.
  std::unique_ptr<dbe::TDataCursor> remote_cursor =
      std::make_unique<dbe::TDataCursor>(remote_directory);
  std::unique_ptr<dbe::TDataCursor> local_cursor =
      std::make_unique<dbe::TDataCursor>(local_directory);

 private:
  // Called while the struct is still being initialised, so it may touch only the members declared
  // above tables_made: the two folders and the local session. It returns true merely to serve as
  // an initialiser. Each maker directory ends with its turn of the loop, before the server or the
  // other directories use the folder.
  bool MakeTables() {
    for (const testing_support::TempDir* folder : {&served, &local_folder}) {
      dbe::TDataDirectory maker(local, folder->str() + "/", "Make");
      dbe::TDataTable& table = maker.CreateTable("Clips", NameTable(), false);
      maker.ReleaseTable(table, false, false, nullptr, nullptr);
    }
    return true;
  }
  dbe::TDataDirectory& ConnectedRemoteDirectory() {
    remote.SetRemote(true);
    remote.RemotePort = server.Port();
    remote.RemoteUser = "user";
    remote.RemotePassword = "secret";
    return *remote.OpenDirectory("Remote", "", 0, false, false);
  }
};

// Index 0 is the remote side and index 1 the local one. The appends must come first, as the
// look-ups need the records they make.
void BM_CursorAppendsAndKeyLookups(benchmark::State& state) {
  ServedAndLocalTables tables;
  dbe::TDataSession& remote = tables.remote;
  std::unique_ptr<dbe::TDataCursor>& remote_cursor = tables.remote_cursor;
  std::unique_ptr<dbe::TDataCursor>& local_cursor = tables.local_cursor;
  double appends[2] = {0, 0};
  double lookups[2] = {0, 0};
  for (auto _ : state) {
    appends[0] = AppendsMs(*remote_cursor);
    appends[1] = AppendsMs(*local_cursor);
    lookups[0] = KeyLookupsMs(*remote_cursor);
    lookups[1] = KeyLookupsMs(*local_cursor);
  }
  state.counters["append_remote_ms"] = appends[0];
  state.counters["append_local_ms"] = appends[1];
  state.counters["append_ratio"] = appends[0] / appends[1];
  state.counters["lookup_remote_ms"] = lookups[0];
  state.counters["lookup_local_ms"] = lookups[1];
  state.counters["lookup_ratio"] = lookups[0] / lookups[1];
  // The remote cursor belongs to the session, so it is closed before the logout; left to the
  // struct's destructor, it would go only afterwards.
  remote_cursor.reset();
  local_cursor.reset();
  remote.Logout();
}

// One iteration keeps the tables at 10,000 records; a second would append to what the first had
// left.
BENCHMARK(BM_CursorAppendsAndKeyLookups)->Iterations(1)->Unit(benchmark::kMillisecond);

// Activates a filter on a tenth of the records and reads every record it lets through.
double FilteredScanMs(dbe::TDataCursor& cursor, std::int32_t& seen) {
  // The time covers adding, activating and dropping the filter as well as the reading. The pattern
  // lets through n1, n10 to n19, n100 to n199 and n1000 to n1999, which is 1 + 10 + 100 + 1000 =
  // 1,111 records.
  const auto start = Clock::now();
  dbe::TCursorFilters& filters = dbe::TCursorFilters::Of(cursor);
  dbe::TFilter& filter =
      filters.AddFilter(nullptr, "Name LIKE 'n1%'", nullptr, nullptr, false, true, false, false);
  filters.ActivateFilter(&filter);
  seen = 0;
  // The cursor may stand anywhere after earlier work, so the scan starts from the beginning.
  // GetNextRecord returns 0 for as long as there is another record.
  cursor.SetToBegin();
  while (cursor.GetNextRecord() == 0) ++seen;
  // Dropped so that the cursor is left as it was found and a later scan doesn't run under two
  // filters.
  filters.DropFilter(&filter);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Prepares and runs an aggregating SELECT and reads its rows.
double SelectMs(dbe::TDataDirectory& directory, std::int32_t& rows) {
  const auto start = Clock::now();
  dbe::TQueryStatement statement(directory);
  statement.Prepare("SELECT COUNT(*), MIN(Name), MAX(Name) FROM Clips WHERE Name LIKE 'n1%'");
  dbe::TDataCursor* result = nullptr;
  statement.Execute(result);
  rows = 0;
  // The pointer stays null if the statement yields no cursor, and rows is then 0. This SELECT has
  // aggregates and no GROUP BY, so it gives a single row however many records match.
  if (result != nullptr) {
    result->SetToBegin();
    while (result->GetNextRecord() == 0) ++rows;
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_FilteredScanAndSelect(benchmark::State& state) {
  ServedAndLocalTables tables;
  dbe::TDataSession& remote = tables.remote;
  dbe::TDataDirectory& remote_directory = tables.remote_directory;
  dbe::TDataDirectory& local_directory = tables.local_directory;
  std::unique_ptr<dbe::TDataCursor>& remote_cursor = tables.remote_cursor;
  std::unique_ptr<dbe::TDataCursor>& local_cursor = tables.local_cursor;
  // Fills both tables with the same names outside the loop; the times returned are dropped, as
  // only the reading is measured here.
  AppendsMs(*remote_cursor);
  AppendsMs(*local_cursor);
  // Set on the remote cursor only, and before the loop, so that it applies to the timed scan.
  remote_cursor->SetRemoteReadCount(100);
  double scans[2] = {0, 0};
  double selects[2] = {0, 0};
  std::int32_t counts[4] = {0, 0, 0, 0};
  for (auto _ : state) {
    scans[0] = FilteredScanMs(*remote_cursor, counts[0]);
    scans[1] = FilteredScanMs(*local_cursor, counts[1]);
    selects[0] = SelectMs(remote_directory, counts[2]);
    selects[1] = SelectMs(local_directory, counts[3]);
  }
  // Compares the number of rows seen on each side, not their values: both scans should see 1,111
  // records and both SELECTs one row. The throw comes before the counters are set, so times from
  // differing results are not reported.
  if (counts[0] != counts[1] || counts[2] != counts[3]) {
    throw std::runtime_error("remote and local results differ");
  }
  state.counters["scan_remote_ms"] = scans[0];
  state.counters["scan_local_ms"] = scans[1];
  state.counters["scan_ratio"] = scans[0] / scans[1];
  state.counters["select_remote_ms"] = selects[0];
  state.counters["select_local_ms"] = selects[1];
  state.counters["select_ratio"] = selects[0] / selects[1];
  remote_cursor.reset();
  local_cursor.reset();
  remote.Logout();
}

BENCHMARK(BM_FilteredScanAndSelect)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
