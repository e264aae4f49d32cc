// Key insert, exact seek and ordered scan over 1,000,000 keys through the engine's cursor, and
// the same on SQLite (a table with an index in a temporary file). Inserts go through the
// cursor's append, one transaction on each side; every SQLite step is checked. Each benchmark
// runs both once and reports their times and the engine's time divided by SQLite's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/values/key_encoding.h"
#include "dbengine/core/values/value_bytes.h"
#include "sqlite_database.h"
#include "support/temp_dir.h"

namespace {

constexpr std::int32_t kKeys = 1000000;
constexpr std::int32_t kSeeks = 100000;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<std::int32_t> ShuffledKeys() {
  std::vector<std::int32_t> keys(kKeys);
  std::iota(keys.begin(), keys.end(), 1);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(1000000));
  return keys;
}

// SQLite's side keeps its default page cache of about 2 MB; the engine's caches get the same
// budget in all (its index cache defaults to 64 KB), so neither side holds more than the other.
constexpr std::int32_t kPeerCacheBytes = 2 << 20;

dbe::TDataEngine& WithPeerSizedCaches(dbe::TDataEngine& engine) {
  engine.MaxIndexBufferSize = kPeerCacheBytes - engine.MaxDataBufferSize;
  return engine;
}

// One table "Keys" with an integer field "Key" and a unique index on it, opened exclusively.
class EngineTable {
 public:
  EngineTable() {
    dbe::TTableDefinition definition;
    dbe::TFieldDescriptor field;
    field.FieldNumber = 1;
    field.Name = "Key";
    field.DataType = dbe::kDataTypeInteger;
    definition.Fields = {field};
    dbe::TIndexDescriptor by_key;
    by_key.Name = "ByKey";
    by_key.FieldNumbers[0] = 1;
    by_key.Unique = true;
    definition.SecondaryIndexes = {by_key};
    cursor_.SetTableName("Keys");
    cursor_.Exclusive = true;
    cursor_.CreateTable(definition, false, true);
  }

  // The record count the table reports.
  std::int64_t Count() { return cursor_.GetRecordCount(); }

  // Each key as a new record through the cursor's append, which keeps the index in step; one
  // transaction, as SQLite's side has.
  void Insert(const std::vector<std::int32_t>& keys) {
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    std::vector<std::uint8_t> value(4);
    directory_.StartTransaction(false, {"Keys"});
    for (const std::int32_t key : keys) {
      cursor_.InitRecord(record);
      dbe::WriteInt32LE(key, value);
      cursor_.PutField(1, record, std::span<const std::uint8_t>(value));
      cursor_.AppendRecord(record, false, true, false, false, false);
    }
    directory_.CommitTransaction(true, true, false);
  }

  std::int64_t Seek(const std::vector<std::int32_t>& keys) {
    cursor_.SetIndexNumber(1);
    std::vector<std::uint8_t> key(5);
    std::int64_t found = 0;
    for (std::int32_t i = 0; i < kSeeks; ++i) {
      key[0] = 1;
      dbe::EncodeInt32Key(keys[static_cast<std::size_t>(i)], std::span(key).subspan(1));
      found += cursor_.SeekKey(key.data(), false, false) ? 1 : 0;
    }
    return found;
  }

  std::int64_t Scan() {
    cursor_.SetIndexNumber(1);
    std::int64_t rows = 0;
    while (cursor_.GetNextRecord() == 0) ++rows;
    return rows;
  }

 private:
  testing_support::TempDir folder_;
  dbe::TEngineInstance instance_;
  dbe::TDataSession& session_ = *WithPeerSizedCaches(instance_.DataEngine()).CreateSession();
  dbe::TDataDirectory directory_{session_, folder_.str() + "/", "Bench"};
  dbe::TDataCursor cursor_{directory_};
};

class SqliteTable {
 public:
  SqliteTable() {
    db_.Exec("CREATE TABLE keys (id INTEGER PRIMARY KEY, key INTEGER NOT NULL)");
    db_.Exec("CREATE UNIQUE INDEX by_key ON keys (key)");
  }

  void Insert(const std::vector<std::int32_t>& keys) {
    db_.Exec("BEGIN");
    sqlite3_stmt* insert = db_.Prepare("INSERT INTO keys (id, key) VALUES (?, ?)");
    for (std::size_t i = 0; i < keys.size(); ++i) {
      sqlite3_bind_int(insert, 1, static_cast<int>(i + 1));
      sqlite3_bind_int(insert, 2, keys[i]);
      if (sqlite3_step(insert) != SQLITE_DONE) db_.Fail();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    db_.Exec("COMMIT");
  }

  std::int64_t Seek(const std::vector<std::int32_t>& keys) {
    std::int64_t found = 0;
    db_.QueryEachKey("SELECT id FROM keys WHERE key = ?", std::span(keys).first(kSeeks),
                     [&](sqlite3_stmt*) { ++found; });
    return found;
  }

  std::int64_t Scan() {
    sqlite3_stmt* scan = db_.Prepare("SELECT id, key FROM keys ORDER BY key");
    std::int64_t rows = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(scan)) == SQLITE_ROW) ++rows;
    if (step != SQLITE_DONE) db_.Fail();
    sqlite3_finalize(scan);
    return rows;
  }

 private:
  testing_support::TempDir folder_;
  SqliteDatabase db_{folder_.str() + "/keys.db"};
};

void Report(benchmark::State& state, double engine_ms, double sqlite_ms) {
  state.counters["engine_ms"] = engine_ms;
  state.counters["sqlite_ms"] = sqlite_ms;
  state.counters["ratio"] = engine_ms / sqlite_ms;
}

void BM_KeyInsert(benchmark::State& state) {
  const std::vector<std::int32_t> keys = ShuffledKeys();
  for (auto _ : state) {
    EngineTable engine;
    SqliteTable sqlite;
    auto start = Clock::now();
    engine.Insert(keys);
    const double engine_ms = MillisecondsSince(start);
    start = Clock::now();
    sqlite.Insert(keys);
    Report(state, engine_ms, MillisecondsSince(start));
    if (engine.Count() != kKeys || sqlite.Scan() != kKeys) {
      state.SkipWithError("an insert was lost");
    }
  }
}

void BM_ExactSeekAndOrderedScan(benchmark::State& state) {
  const std::vector<std::int32_t> keys = ShuffledKeys();
  for (auto _ : state) {
    EngineTable engine;
    SqliteTable sqlite;
    engine.Insert(keys);
    sqlite.Insert(keys);
    auto start = Clock::now();
    const std::int64_t engine_found = engine.Seek(keys);
    const double engine_seek_ms = MillisecondsSince(start);
    start = Clock::now();
    const std::int64_t sqlite_found = sqlite.Seek(keys);
    const double sqlite_seek_ms = MillisecondsSince(start);
    start = Clock::now();
    const std::int64_t engine_rows = engine.Scan();
    const double engine_scan_ms = MillisecondsSince(start);
    start = Clock::now();
    const std::int64_t sqlite_rows = sqlite.Scan();
    const double sqlite_scan_ms = MillisecondsSince(start);
    if (engine_found != kSeeks || sqlite_found != kSeeks || engine_rows != kKeys ||
        sqlite_rows != kKeys) {
      state.SkipWithError("a seek or the scan missed keys");
    }
    state.counters["seek_engine_ms"] = engine_seek_ms;
    state.counters["seek_sqlite_ms"] = sqlite_seek_ms;
    state.counters["seek_ratio"] = engine_seek_ms / sqlite_seek_ms;
    state.counters["scan_engine_ms"] = engine_scan_ms;
    state.counters["scan_sqlite_ms"] = sqlite_scan_ms;
    state.counters["scan_ratio"] = engine_scan_ms / sqlite_scan_ms;
  }
}

}  // namespace

BENCHMARK(BM_KeyInsert)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactSeekAndOrderedScan)->Iterations(1)->Unit(benchmark::kMillisecond);
