// The clip store on the generator's 100,000 clips: showing the current group (the first 50
// rows of "New" with its subtree), showing a virtual group (clips with URLs, a text scan),
// moving 1,000 selected clips (20 statements of 50 ids) and emptying a recycle bin that holds
// 10,000 clips; each beside the same statements in SQLite over the same rows, with the ratio.
// The generator's own time for the 100,000 clips is reported once.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "clipstore/clip_store.h"
#include "support/temp_dir.h"
#include "tools/clip_db_generator/clip_db_generator.h"
#include "tools/clip_db_generator/quiet_host.h"

namespace {

// QVN_CLIP_STORE_BENCH_CLIPS makes a smaller database for a quick check of the benchmark itself.
int ClipCount() {
  // The variable is looked at for null before atoi sees it. Text that is not a number gives 0 from
  // atoi, so it falls back to 100,000 just as zero or a negative count does.
  const char* text = std::getenv("QVN_CLIP_STORE_BENCH_CLIPS");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 100000;
}
// Both sides stop at this many rows, so neither is charged for fetching the rest of a large group.
constexpr int kShownRows = 50;
constexpr int kMoved = 1000;
constexpr int kRecycled = 10000;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs statements whose rows are not wanted. A failure is printed and the run goes on, so a
// message on stderr means the SQLite figures that follow cannot be relied on. SQLite allocates the
// message, hence sqlite3_free.
void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error != nullptr ? error : "?");
    sqlite3_free(error);
  }
}

// The generated database, its store, and the same rows (the columns the statements read) in
// SQLite, made once for every benchmark.
class World {
 public:
  // The order matters: folders and host setting come before DatabaseInitialize, the generator
  // needs the initialized store, and the mirror comes last because it copies the rows the
  // generator made.
  World() {
    config_ = folder_ / "config/";
    std::filesystem::create_directories(config_ + "Database");
    host_.checks["CheckBoxShowRecursive"] = true;
    store_ = std::make_unique<clipstore::ClipStore>(host_, folder_ / "private/");
    std::filesystem::create_directories(folder_ / "private");
    store_->DatabaseInitialize(config_);
    // The clock covers the generation alone; opening the database, refreshing the group tree and
    // filling SQLite stay outside generator_ms_.
    const Clock::time_point start = Clock::now();
    clipgen::GeneratorOptions options;
    options.clips = ClipCount();
    made_ = clipgen::GenerateClipDatabase(*store_, options, "");
    generator_ms_ = MillisecondsSince(start);
    store_->RefreshGroupTree();
    std::printf("generator: %d clips, %lld text bytes in %.0f ms\n", made_.clips,
                static_cast<long long>(made_.text_bytes), generator_ms_);
    MirrorIntoSqlite();
  }
  ~World() { sqlite3_close(sqlite_); }

  clipstore::ClipStore& Store() { return *store_; }
  sqlite3* Sqlite() { return sqlite_; }
  double GeneratorMs() const { return generator_ms_; }

 private:
  // Walks the store's clip table from first row to last and inserts each row through one prepared
  // statement, keeping the clip's own Index as the SQLite key. The same id therefore names the
  // same clip on both sides, which the move and the recycle bin benchmarks depend on.
  void MirrorIntoSqlite() {
    sqlite3_open((folder_ / "peer.db").c_str(), &sqlite_);
    Exec(sqlite_, "PRAGMA journal_mode=WAL");
    // INDEX is a keyword in SQL, so the column name has to be quoted here and in every statement
    // sent to SQLite.
    Exec(sqlite_,
         "CREATE TABLE ClipTable (\"Index\" INTEGER PRIMARY KEY, ParentId INTEGER, ParentGroup "
         "TEXT, Title TEXT, ClipText TEXT, Protected INTEGER, IsFavorite INTEGER, "
         "ModificationDateTime REAL, Ordering REAL)");
    Exec(sqlite_, "CREATE INDEX ByParentId ON ClipTable(ParentId)");
    // One transaction holds all the inserts; without it each row would be committed by itself, and
    // filling the table would take far longer.
    Exec(sqlite_, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(sqlite_, "INSERT INTO ClipTable VALUES (?,?,?,?,?,?,?,?,?)", -1, &insert,
                       nullptr);
    dbc::TLEDRATable& clips = Store().TableClips;
    clips.First();
    while (!clips.Eof()) {
      const std::string title = clips.FieldByName("Title").AsString();
      const std::string text = clips.FieldByName("ClipText").AsString();
      const std::string group = clips.FieldByName("ParentGroup").AsString();
      sqlite3_bind_int(insert, 1, clips.FieldByName("Index").AsInteger());
      sqlite3_bind_int(insert, 2, clips.FieldByName("ParentId").AsInteger());
      // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding does not
      // depend on how long these strings live.
      sqlite3_bind_text(insert, 3, group.c_str(), static_cast<int>(group.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, title.c_str(), static_cast<int>(title.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 5, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 6, clips.FieldByName("Protected").AsBoolean());
      sqlite3_bind_int(insert, 7, clips.FieldByName("IsFavorite").AsBoolean());
      sqlite3_bind_double(insert, 8, clips.FieldByName("ModificationDateTime").AsFloat());
      sqlite3_bind_double(insert, 9, clips.FieldByName("Ordering").AsFloat());
      sqlite3_step(insert);
      // A statement that has been stepped must be reset before new values can be bound for the
      // next row.
      sqlite3_reset(insert);
      clips.Next();
    }
    sqlite3_finalize(insert);
    Exec(sqlite_, "COMMIT");
  }

  // Members are destroyed in reverse order, so the store goes before the host it was built with,
  // and the folder outlives both. The destructor's body runs earlier still and closes SQLite while
  // its file's folder is there.
  testing_support::TempDir folder_;
  std::string config_;
  clipgen::QuietHost host_;
  std::unique_ptr<clipstore::ClipStore> store_;
  clipgen::GeneratedDatabase made_;
  double generator_ms_ = 0;
  sqlite3* sqlite_ = nullptr;
};

World& TheWorld() {
  // Built on the first call and shared from then on, so changes one benchmark makes to the clips
  // are seen by those that run after it.
  static World world;
  return world;
}

// Reads the first rows of the open clips query.
int ReadShownRows(dbc::TLEDRAQuery& query) {
  int rows = 0;
  // A query that is not open counts as 0 rows, which then shows in the "rows" counter.
  if (!query.Active()) return 0;
  query.First();
  while (!query.Eof() && rows < kShownRows) {
    benchmark::DoNotOptimize(query.FieldByName("Title").AsString());
    query.Next();
    ++rows;
  }
  return rows;
}

int SqliteRows(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  int rows = 0;
  while (rows < kShownRows && sqlite3_step(statement) == SQLITE_ROW) {
    // Columns count from 0 in the table's order, so 3 is Title, the same field ReadShownRows
    // takes.
    benchmark::DoNotOptimize(sqlite3_column_text(statement, 3));
    ++rows;
  }
  sqlite3_finalize(statement);
  return rows;
}

void Report(benchmark::State& state, double ours_ms, double peer_ms) {
  state.counters["ours_ms"] = ours_ms;
  state.counters["sqlite_ms"] = peer_ms;
  // Above 1 the store is the slower side: 12 ms against 8 ms gives 1.5. A peer time of 0 gives 0
  // rather than a division by zero.
  state.counters["ratio"] = peer_ms > 0 ? ours_ms / peer_ms : 0;
}

// Shows the group as the clip view would: its condition selected, the first 50 rows read.
void ShowGroup(benchmark::State& state, std::int32_t group) {
  World& world = TheWorld();
  clipstore::ClipStore& store = world.Store();
  double ours = 0, peer = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    // The group table is placed on the group first, then UpdateCurrentGroup runs, and only after
    // it are the filter, order and row limit read. Both times are overwritten on each pass, so the
    // last pass is the one reported.
    store.TableGroups.Locate("Index", classlib::TVariant(group), 0);
    store.UpdateCurrentGroup();
    store.SelectClipsUsingSqlFilter(store.CurrentGroupSqlFilter + store.CurrentGroupOrderBy,
                                    store.TableClips, store.CurrentGroupRowLimit);
    const int rows = ReadShownRows(store.LEDRAQueryClips);
    ours = MillisecondsSince(start);
    start = Clock::now();
    const std::string condition = store.CurrentGroupSqlFilter;
    std::string peer_condition = condition;
    // Quotes the column name for SQLite: Index=37 becomes "Index"=37. The closing quote now stands
    // between the name and the equals sign, so the search cannot find the same place again and the
    // loop ends.
    for (std::size_t at; (at = peer_condition.find("Index=")) != std::string::npos;) {
      peer_condition.replace(at, 5, "\"Index\"");
    }
    const int peer_rows = SqliteRows(
        world.Sqlite(), "SELECT * FROM ClipTable WHERE " + peer_condition +
                            (store.CurrentGroupOrderBy.empty() ? "" : store.CurrentGroupOrderBy));
    peer = MillisecondsSince(start);
    state.counters["rows"] = rows;
    state.counters["sqlite_rows"] = peer_rows;
  }
  Report(state, ours, peer);
}

void BM_CurrentGroupView(benchmark::State& state) {
  // The argument is evaluated before the timed loop starts, so building the World here, if nothing
  // has yet, is not counted in the loop.
  ShowGroup(state, TheWorld().Store().GroupIdClipboardNew);
}

void BM_VirtualGroupView(benchmark::State& state) {
  ShowGroup(state, TheWorld().Store().lookupGroupIdByTitle("Clips with URLs"));
}

void BM_MoveThousandClips(benchmark::State& state) {
  World& world = TheWorld();
  clipstore::ClipStore& store = world.Store();
  double ours = 0, peer = 0;
  std::int32_t target = store.GroupIdClipboardOld;
  for (auto _ : state) {
    // Picks ids 37, 74 and so on up to 37,000, spreading the moved clips over the table instead of
    // taking one solid run. The selection is filled before the clock starts.
    for (int id = 1; id <= kMoved; ++id) store.SelectedClipIds.push_back(id * 37);
    Clock::time_point start = Clock::now();
    store.MoveSelectedClipsToGroup(target);
    ours = MillisecondsSince(start);
    std::deque<std::int32_t> ids;
    for (int id = 1; id <= kMoved; ++id) ids.push_back(id * 37);
    start = Clock::now();
    while (!ids.empty()) {
      // The loop relies on each call taking the ids it returns out of the deque. Every UPDATE is
      // committed on its own, as no transaction is open around them.
      std::string batch = clipstore::ClipStore::TakeIndexFilterBatch(ids, 50);
      for (std::size_t at; (at = batch.find("Index=")) != std::string::npos;) {
        batch.replace(at, 5, "\"Index\"");
      }
      Exec(world.Sqlite(), "UPDATE ClipTable SET ParentId=" + std::to_string(target) +
                               ",ParentGroup='Old' WHERE (" + batch + ")");
    }
    peer = MillisecondsSince(start);
    // The target alternates between the two groups, so the next pass moves the clips back instead
    // of into the group they are already in.
    target = target == store.GroupIdClipboardOld ? store.GroupIdClipboardNew
                                                 : store.GroupIdClipboardOld;
  }
  Report(state, ours, peer);
}

void BM_EmptyRecycleBinOfTenThousand(benchmark::State& state) {
  World& world = TheWorld();
  clipstore::ClipStore& store = world.Store();
  double ours = 0, peer = 0;
  for (auto _ : state) {
    // Filling the bin is preparation: clips 1 to 10,000 are moved on both sides with the timer
    // paused, and the clocks for the two figures start only afterwards.
    state.PauseTiming();
    const std::string recycled = "(Index<=" + std::to_string(kRecycled) + ")";
    store.MoveUsingSqlFilter(recycled, store.TableClips, store.GroupIdUngrouped, "Ungrouped");
    Exec(world.Sqlite(), "UPDATE ClipTable SET ParentId=8 WHERE \"Index\"<=" +
                             std::to_string(kRecycled));
    state.ResumeTiming();
    Clock::time_point start = Clock::now();
    store.EmptyRecycleBin(0, true);
    ours = MillisecondsSince(start);
    start = Clock::now();
    Exec(world.Sqlite(),
         "DELETE FROM ClipTable WHERE (ParentId = 7 OR ParentId = 8) AND NOT (Protected=1)");
    peer = MillisecondsSince(start);
  }
  Report(state, ours, peer);
}

void BM_GenerateHundredThousandClips(benchmark::State& state) {
  // Reports the time stored by the constructor. When this benchmark is the first to run, its own
  // loop time also includes building the whole World, so generator_ms is the figure to read.
  for (auto _ : state) benchmark::DoNotOptimize(TheWorld().GeneratorMs());
  state.counters["generator_ms"] = TheWorld().GeneratorMs();
}

// Benchmarks run in the order registered here: the views come before the move changes group
// membership, and the emptying is last because it deletes clips the others use.
BENCHMARK(BM_GenerateHundredThousandClips)->Iterations(1);
BENCHMARK(BM_CurrentGroupView)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VirtualGroupView)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MoveThousandClips)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EmptyRecycleBinOfTenThousand)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
