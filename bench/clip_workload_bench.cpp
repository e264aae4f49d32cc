// The clip workload through the engine's cursor and on SQLite with the same columns and indexes:
// 100,000 clip rows appended in transactions of 1,000, each with a 1 KB text BLOB and every 20th
// with a 50 KB binary BLOB; 10,000 random lookups by primary key reading the row's text; and a
// full scan in key order reading every row's text. Run once without forced flushes against
// SQLite's synchronous=OFF, and once with ForceBufferFlush against synchronous=FULL. Each side
// reports its times and its peak resident memory (the peak is reset before each side).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"
#include "sqlite_database.h"
#include "support/temp_dir.h"

namespace {

constexpr std::int32_t kRows = 100000;
constexpr std::int32_t kRowsPerTransaction = 1000;
constexpr std::size_t kTextBytes = 1024;
constexpr std::size_t kBinaryBytes = 50 * 1024;
constexpr std::int32_t kBinaryEvery = 20;
constexpr std::int32_t kLookups = 10000;

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Writing 5 to clear_refs resets the process's peak resident size (Linux 4.0 and later).
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double PeakMemoryMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// Texts of plain words; binaries of random bytes, which no compression shrinks.
Bytes ClipText(std::int32_t row) {
  static constexpr char kWords[] = "copied text of a clip pasted into another window ";
  Bytes text(kTextBytes);
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<std::uint8_t>(kWords[(i + static_cast<std::size_t>(row)) % (sizeof(kWords) - 1)]);
  }
  return text;
}

Bytes ClipBinary(std::int32_t row) {
  std::mt19937 random(static_cast<std::uint32_t>(row));
  Bytes bytes(kBinaryBytes);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

std::vector<std::int32_t> LookupKeys() {
  std::mt19937 random(2026);
  std::uniform_int_distribution<std::int32_t> pick(1, kRows);
  std::vector<std::int32_t> keys(kLookups);
  for (auto& key : keys) key = pick(random);
  return keys;
}

struct Times {
  double append_ms = 0;
  double lookup_ms = 0;
  double scan_ms = 0;
  double peak_mb = 0;
};

// Index (auto-increment, primary), ParentGroup (indexed), Title, CreationDateTime (indexed),
// ClipText (memo), ClipBlob (binary).
constexpr std::int32_t kIndex = 1;
constexpr std::int32_t kParentGroup = 2;
constexpr std::int32_t kTitle = 3;
constexpr std::int32_t kCreated = 4;
constexpr std::int32_t kText = 5;
constexpr std::int32_t kBlob = 6;

dbe::TFieldDescriptor Field(std::uint16_t number, const char* name, dbe::TFieldDataType type,
                            dbe::TFieldSubType sub_type, std::uint16_t size) {
  dbe::TFieldDescriptor field;
  field.FieldNumber = number;
  field.Name = name;
  field.DataType = type;
  field.SubType = sub_type;
  field.Size = size;
  dbe::ComputePhysicalSize(field);
  return field;
}

dbe::TIndexDescriptor IndexOn(const char* name, std::uint16_t field, bool unique) {
  dbe::TIndexDescriptor index;
  index.Name = name;
  index.FieldCount = 1;
  index.FieldNumbers[0] = field;
  index.Unique = unique;
  return index;
}

class EngineClips {
 public:
  explicit EngineClips(bool force_flush) {
    session_.SetForceBufferFlush(force_flush);
    dbe::TTableDefinition definition;
    definition.LastAutoInc = -1;
    definition.Fields = {
        Field(kIndex, "Index", dbe::kDataTypeInteger, dbe::kSubTypeAutoInc, 0),
        Field(kParentGroup, "ParentGroup", dbe::kDataTypeString, 0, 80),
        Field(kTitle, "Title", dbe::kDataTypeString, 0, 160),
        Field(kCreated, "CreationDateTime", dbe::kDataTypeTimestamp, 0, 0),
        Field(kText, "ClipText", dbe::kDataTypeBlob, dbe::kSubTypeMemo, 0),
        Field(kBlob, "ClipBlob", dbe::kDataTypeBlob, 0, 0)};
    definition.PrimaryIndex = IndexOn("", kIndex, true);
    definition.SecondaryIndexes = {IndexOn("ByGroup", kParentGroup, false),
                                   IndexOn("ByCreated", kCreated, false)};
    dbe::TDataCursor creator(directory_);
    creator.SetTableName("ClipTable");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
    cursor_.Open("ClipTable", false);
  }

  void Append() {
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    for (std::int32_t row = 1; row <= kRows; ++row) {
      if (row % kRowsPerTransaction == 1) directory_.StartTransaction(false);
      cursor_.InitRecord(record);
      PutText(record, kParentGroup, "Group " + std::to_string(row % 50));
      PutText(record, kTitle, "Clip " + std::to_string(row));
      Bytes created(8);
      dbe::WriteInt64LE(static_cast<std::int64_t>(row), created);
      cursor_.PutField(kCreated, record, std::span<const std::uint8_t>(created));
      PutBlob(record, kText, ClipText(row));
      if (row % kBinaryEvery == 0) PutBlob(record, kBlob, ClipBinary(row));
      cursor_.AppendRecord(record, true, true, false, false, false);
      if (row % kRowsPerTransaction == 0) {
        directory_.CommitTransaction(session_.ForceBufferFlush(), true, false);
      }
    }
  }

  std::int64_t Lookup(const std::vector<std::int32_t>& keys) {
    cursor_.SetIndexNumber(0);
    Bytes key(static_cast<std::size_t>(cursor_.GetRecordSize()));
    Bytes value(4);
    std::int64_t bytes = 0;
    for (std::int32_t id : keys) {
      dbe::WriteInt32LE(id, value);
      cursor_.PutField(kIndex, key, std::span<const std::uint8_t>(value));
      if (!cursor_.FindKey(false, key, 0, false, 0)) continue;
      Bytes record = cursor_.CurrentRecord();
      bytes += ReadText(record);
    }
    return bytes;
  }

  std::int64_t Scan() {
    cursor_.SetIndexNumber(0);
    Bytes record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    std::int64_t bytes = 0;
    while (cursor_.GetNextRecord(record) == 0) bytes += ReadText(record);
    return bytes;
  }

 private:
  void PutText(Bytes& record, std::int32_t field, const std::string& text) {
    cursor_.PutField(field, record,
                     std::span(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1));
  }
  void PutBlob(Bytes& record, std::int32_t field, const Bytes& value) {
    cursor_.OpenBlob(field, record, dbe::kBlobReadWrite, false, true);
    cursor_.PutBlob(field, record, 0, value.data(), static_cast<std::int32_t>(value.size()), false);
  }
  std::int64_t ReadText(Bytes& record) {
    const std::int32_t size = cursor_.OpenBlob(kText, record, dbe::kBlobRead, false, false);
    text_.resize(static_cast<std::size_t>(size));
    const std::int32_t read = cursor_.GetBlob(kText, record, 0, text_.data(), size, false);
    cursor_.FreeBlob(kText, record, false);
    return read;
  }

  testing_support::TempDir folder_;
  dbe::TEngineInstance instance_;
  dbe::TDataSession& session_ = *instance_.DataEngine().CreateSession();
  dbe::TDataDirectory directory_{session_, folder_.str() + "/", "Bench"};
  dbe::TDataCursor cursor_{directory_};
  Bytes text_;
};

class SqliteClips {
 public:
  explicit SqliteClips(bool synchronous_full) {
    db_.Exec(synchronous_full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
    db_.Exec("CREATE TABLE clips (idx INTEGER PRIMARY KEY AUTOINCREMENT, parent_group TEXT, "
         "title TEXT, created INTEGER, clip_text TEXT, clip_blob BLOB)");
    db_.Exec("CREATE INDEX by_group ON clips (parent_group)");
    db_.Exec("CREATE INDEX by_created ON clips (created)");
  }

  void Append() {
    sqlite3_stmt* insert = db_.Prepare(
        "INSERT INTO clips (parent_group, title, created, clip_text, clip_blob) "
        "VALUES (?, ?, ?, ?, ?)");
    for (std::int32_t row = 1; row <= kRows; ++row) {
      if (row % kRowsPerTransaction == 1) db_.Exec("BEGIN");
      const std::string group = "Group " + std::to_string(row % 50);
      const std::string title = "Clip " + std::to_string(row);
      const Bytes text = ClipText(row);
      sqlite3_bind_text(insert, 1, group.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, title.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 3, row);
      sqlite3_bind_text(insert, 4, reinterpret_cast<const char*>(text.data()),
                        static_cast<int>(text.size()), SQLITE_TRANSIENT);
      if (row % kBinaryEvery == 0) {
        const Bytes binary = ClipBinary(row);
        sqlite3_bind_blob(insert, 5, binary.data(), static_cast<int>(binary.size()),
                          SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(insert, 5);
      }
      if (sqlite3_step(insert) != SQLITE_DONE) db_.Fail();
      sqlite3_reset(insert);
      if (row % kRowsPerTransaction == 0) db_.Exec("COMMIT");
    }
    sqlite3_finalize(insert);
  }

  std::int64_t Lookup(const std::vector<std::int32_t>& keys) {
    std::int64_t bytes = 0;
    db_.QueryEachKey("SELECT title, clip_text FROM clips WHERE idx = ?", keys,
                     [&](sqlite3_stmt* row) { bytes += sqlite3_column_bytes(row, 1); });
    return bytes;
  }

  std::int64_t Scan() {
    sqlite3_stmt* scan = db_.Prepare("SELECT clip_text FROM clips ORDER BY idx");
    std::int64_t bytes = 0;
    while (sqlite3_step(scan) == SQLITE_ROW) {
      sqlite3_column_text(scan, 0);
      bytes += sqlite3_column_bytes(scan, 0);
    }
    sqlite3_finalize(scan);
    return bytes;
  }

 private:
  testing_support::TempDir folder_;
  SqliteDatabase db_{folder_.str() + "/clips.db"};
};

// One side from an empty table to the end of its scan; false when a read missed text.
template <typename Side>
bool RunSide(Side& side, Times& times) {
  const std::vector<std::int32_t> keys = LookupKeys();
  auto start = Clock::now();
  side.Append();
  times.append_ms = MillisecondsSince(start);
  start = Clock::now();
  const std::int64_t looked_up = side.Lookup(keys);
  times.lookup_ms = MillisecondsSince(start);
  start = Clock::now();
  const std::int64_t scanned = side.Scan();
  times.scan_ms = MillisecondsSince(start);
  return looked_up == static_cast<std::int64_t>(kLookups) * kTextBytes &&
         scanned == static_cast<std::int64_t>(kRows) * kTextBytes;
}

void RunWorkload(benchmark::State& state, bool durable) {
  for (auto _ : state) {
    Times engine;
    Times sqlite;
    bool complete = true;
    ResetPeakMemory();
    {
      EngineClips side(durable);
      complete = RunSide(side, engine) && complete;
    }
    engine.peak_mb = PeakMemoryMB();
    ResetPeakMemory();
    {
      SqliteClips side(durable);
      complete = RunSide(side, sqlite) && complete;
    }
    sqlite.peak_mb = PeakMemoryMB();
    if (!complete) state.SkipWithError("a lookup or the scan missed text");
    const std::pair<const char*, double Times::*> phases[] = {
        {"append", &Times::append_ms}, {"lookup", &Times::lookup_ms}, {"scan", &Times::scan_ms}};
    for (const auto& [name, member] : phases) {
      const std::string prefix = name;
      state.counters[prefix + "_engine_ms"] = engine.*member;
      state.counters[prefix + "_sqlite_ms"] = sqlite.*member;
      state.counters[prefix + "_ratio"] = engine.*member / sqlite.*member;
    }
    state.counters["peak_engine_MB"] = engine.peak_mb;
    state.counters["peak_sqlite_MB"] = sqlite.peak_mb;
  }
}

// The engine without forced flushes against synchronous=OFF.
void BM_ClipWorkloadNoSync(benchmark::State& state) { RunWorkload(state, false); }
// The engine with ForceBufferFlush against synchronous=FULL.
void BM_ClipWorkloadFullSync(benchmark::State& state) { RunWorkload(state, true); }

}  // namespace

BENCHMARK(BM_ClipWorkloadNoSync)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipWorkloadFullSync)->Iterations(1)->Unit(benchmark::kMillisecond);
