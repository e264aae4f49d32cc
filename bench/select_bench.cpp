// SELECT statements over 100,000 clip rows and 50 groups, beside SQLite on the same rows and
// indexes (the clip key, an index on the clip's group, the group key): the newest and the oldest
// 50 clips of one group, the newest 50 of all, a count per group, the distinct titles, 50 clips
// by key through an OR of 50 equalities, and clips joined with their group for one group. Each
// query is timed in two forms, the fresh one first: fresh (prepared, run, every row read and the
// statement dropped, each time, as a program that builds its SQL as it goes does) and prepared
// (one statement run again and again on the unchanged tables). Each figure is the median of the
// thread CPU times of 15 runs with every result row read, the two sides taking turns
// (wall-clock means swung by half on a loaded machine); the result sizes of both sides must
// agree. The engine's caches are those the clip store gives its tables, and a cursor holds each
// table open throughout, as the program's table components do.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/values/field_data_type.h"
#include "clip_store_buffers.h"
#include "clipstore/clip_store.h"
#include "dbengine/query/query_statement.h"
#include "engine_field.h"
#include "sqlite_database.h"
#include "thread_cpu_time.h"
#include "support/temp_dir.h"

namespace {

static_assert(bench::kClipStoreBufferBytes == clipstore::kClipStoreBufferBytes);

constexpr std::int32_t kClips = 100000;
constexpr std::int32_t kGroups = 50;
constexpr std::int32_t kTitles = 997;  // distinct titles
constexpr int kRuns = 15;

std::string TitleOf(std::int32_t clip) { return "clip title " + std::to_string(clip % kTitles); }

// The 50 keys of the OR condition, spread over the table.
std::vector<std::int32_t> ChosenKeys() {
  std::vector<std::int32_t> keys;
  for (std::int32_t i = 0; i < 50; ++i) keys.push_back(1 + (i * 1999) % kClips);
  return keys;
}

std::string OrOfKeys(const std::string& column) {
  std::string condition;
  for (std::int32_t key : ChosenKeys()) {
    if (!condition.empty()) condition += " OR ";
    condition += column + "=" + std::to_string(key);
  }
  return condition;
}

struct Query {
  const char* name;
  std::string engine_sql;
  std::string sqlite_sql;
};

std::vector<Query> Queries() {
  return {
      {"newest_of_group",
       "SELECT Index, Title FROM ClipTable WHERE ParentId = 7 ORDER BY Index DESC TOP 50",
       "SELECT \"Index\", Title FROM ClipTable WHERE ParentId = 7 ORDER BY \"Index\" DESC "
       "LIMIT 50"},
      {"oldest_of_group",
       "SELECT Index, Title FROM ClipTable WHERE ParentId = 7 ORDER BY Index TOP 50",
       "SELECT \"Index\", Title FROM ClipTable WHERE ParentId = 7 ORDER BY \"Index\" LIMIT 50"},
      {"newest_overall", "SELECT Index, Title FROM ClipTable ORDER BY Index DESC TOP 50",
       "SELECT \"Index\", Title FROM ClipTable ORDER BY \"Index\" DESC LIMIT 50"},
      {"count_per_group", "SELECT ParentId, COUNT(*) FROM ClipTable GROUP BY ParentId",
       "SELECT ParentId, COUNT(*) FROM ClipTable GROUP BY ParentId"},
      {"distinct_titles", "SELECT DISTINCT Title FROM ClipTable",
       "SELECT DISTINCT Title FROM ClipTable"},
      {"fifty_keys", "SELECT Index, Title FROM ClipTable WHERE " + OrOfKeys("Index"),
       "SELECT \"Index\", Title FROM ClipTable WHERE " + OrOfKeys("\"Index\"")},
      {"join_one_group",
       "SELECT c.Index, g.Name FROM ClipTable c INNER JOIN GroupTable g ON c.ParentId = g.Id "
       "WHERE g.Id = 7",
       "SELECT c.\"Index\", g.Name FROM ClipTable c INNER JOIN GroupTable g ON c.ParentId = g.Id "
       "WHERE g.Id = 7"},
  };
}

// One query's figures: the median thread CPU times of each side.
struct Figure {
  double engine_ms = 0;
  double sqlite_ms = 0;
};

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

double CpuMilliseconds(const std::function<std::int64_t()>& run, std::int64_t rows) {
  const double start = bench::ThreadCpuMilliseconds();
  if (run() != rows) throw std::runtime_error("a query gave different row counts");
  return bench::ThreadCpuMilliseconds() - start;
}

// Each side runs once unmeasured (both read their files into their caches), then the sides take
// turns going first; the row counts of every run must agree.
Figure Interleaved(const char* name, const std::function<std::int64_t()>& engine,
                   const std::function<std::int64_t()>& sqlite) {
  const std::int64_t rows = engine();
  if (const std::int64_t sqlite_rows = sqlite(); sqlite_rows != rows) {
    throw std::runtime_error(std::string(name) + ": the engine gave " + std::to_string(rows) +
                             " rows, SQLite " + std::to_string(sqlite_rows));
  }
  std::vector<double> engine_ms;
  std::vector<double> sqlite_ms;
  for (int i = 0; i < kRuns; ++i) {
    if (i % 2 == 0) {
      engine_ms.push_back(CpuMilliseconds(engine, rows));
      sqlite_ms.push_back(CpuMilliseconds(sqlite, rows));
    } else {
      sqlite_ms.push_back(CpuMilliseconds(sqlite, rows));
      engine_ms.push_back(CpuMilliseconds(engine, rows));
    }
  }
  return {Median(engine_ms), Median(sqlite_ms)};
}

using bench::EngineField;

void CreateEngineTables(dbe::TDataDirectory& directory) {
  dbe::TTableDefinition clips;
  clips.Fields = {EngineField("Index", dbe::kDataTypeInteger, 0, 1, 25),
                  EngineField("ParentId", dbe::kDataTypeInteger, 0, 2, 30),
                  EngineField("Title", dbe::kDataTypeString, 40, 3, 35)};
  clips.PrimaryIndex.FieldCount = 1;
  clips.PrimaryIndex.FieldNumbers[0] = 1;
  clips.PrimaryIndex.Unique = true;
  dbe::TIndexDescriptor by_parent;
  by_parent.Name = "ByParent";
  by_parent.FieldCount = 1;
  by_parent.FieldNumbers[0] = 2;
  clips.SecondaryIndexes.push_back(by_parent);
  dbe::TTableDefinition groups;
  groups.Fields = {EngineField("Id", dbe::kDataTypeInteger, 0, 1, 25),
                   EngineField("Name", dbe::kDataTypeString, 40, 2, 30)};
  groups.PrimaryIndex.FieldCount = 1;
  groups.PrimaryIndex.FieldNumbers[0] = 1;
  groups.PrimaryIndex.Unique = true;
  for (auto& [name, definition] : {std::pair{"ClipTable", &clips}, {"GroupTable", &groups}}) {
    dbe::TDataCursor creator(directory);
    creator.SetTableName(name);
    creator.Exclusive = true;
    creator.CreateTable(*definition, false, false);
  }
}

void FillEngineTable(dbe::TDataDirectory& directory, const char* table, std::int32_t rows,
                     const std::function<void(dbe::TDataCursor&, std::vector<std::uint8_t>&,
                                              std::int32_t)>& fill) {
  dbe::TDataCursor cursor(directory);
  cursor.Open(table, false);
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  directory.StartTransaction(false);
  for (std::int32_t row = 1; row <= rows; ++row) {
    cursor.InitRecord(record);
    fill(cursor, record, row);
    cursor.AppendRecord(record, false, false, false, false, false);
  }
  directory.CommitTransaction(true, true, false);
}

void PutInteger(dbe::TDataCursor& cursor, std::vector<std::uint8_t>& record, std::int32_t field,
                std::int32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value),
                                 static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 24)};
  cursor.PutField(field, record, std::span<const std::uint8_t>(bytes));
}

void PutText(dbe::TDataCursor& cursor, std::vector<std::uint8_t>& record, std::int32_t field,
             const std::string& text) {
  cursor.PutField(field, record,
                  std::span(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1));
}

// Reads every row of the engine's result; returns how many.
std::int64_t ReadEngineRows(dbe::TDataCursor& result) {
  std::vector<std::uint8_t> record(static_cast<std::size_t>(result.GetRecordSize()));
  std::int64_t rows = 0;
  result.SetToBegin();
  while (result.GetNextRecord(record) == 0) ++rows;
  return rows;
}

// Steps the statement to its end reading every column; resets it and returns the row count.
std::int64_t ReadSqliteRows(sqlite3_stmt* statement) {
  std::int64_t count = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
    }
    ++count;
  }
  sqlite3_reset(statement);
  return count;
}

void FillSqlite(SqliteDatabase& db) {
  db.Exec("PRAGMA synchronous=OFF");
  db.Exec("CREATE TABLE ClipTable(\"Index\" INTEGER PRIMARY KEY, ParentId INTEGER, Title TEXT)");
  db.Exec("CREATE INDEX ByParent ON ClipTable(ParentId)");
  db.Exec("CREATE TABLE GroupTable(Id INTEGER PRIMARY KEY, Name TEXT)");
  db.Exec("BEGIN");
  sqlite3_stmt* insert = db.Prepare("INSERT INTO ClipTable VALUES (?, ?, ?)");
  for (std::int32_t row = 1; row <= kClips; ++row) {
    const std::string title = TitleOf(row);
    sqlite3_bind_int(insert, 1, row);
    sqlite3_bind_int(insert, 2, 1 + row % kGroups);
    sqlite3_bind_text(insert, 3, title.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) db.Fail();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  for (std::int32_t row = 1; row <= kGroups; ++row) {
    db.Exec(("INSERT INTO GroupTable VALUES (" + std::to_string(row) + ", 'group " +
             std::to_string(row) + "')").c_str());
  }
  db.Exec("COMMIT");
  db.Exec("ANALYZE");
}

// Per query: the fresh form (prepared, run, read and dropped each time) and the prepared form
// (one statement run again and again on the unchanged tables).
struct Figures {
  Figure fresh;
  Figure prepared;
};

std::vector<Figures> Measure() {
  const std::vector<Query> queries = Queries();
  std::vector<Figures> figures(queries.size());
  testing_support::TempDir engine_folder;
  dbe::TEngineInstance instance;
  bench::ApplyClipStoreBuffers(instance.DataEngine());
  dbe::TDataSession& session = *instance.DataEngine().CreateSession();
  session.SetPrivateDirectory(engine_folder.str());
  dbe::TDataDirectory directory(session, engine_folder.str() + "/", "bench");
  CreateEngineTables(directory);
  FillEngineTable(directory, "ClipTable", kClips, [](auto& cursor, auto& record, auto row) {
    PutInteger(cursor, record, 1, row);
    PutInteger(cursor, record, 2, 1 + row % kGroups);
    PutText(cursor, record, 3, TitleOf(row));
  });
  FillEngineTable(directory, "GroupTable", kGroups, [](auto& cursor, auto& record, auto row) {
    PutInteger(cursor, record, 1, row);
    PutText(cursor, record, 2, "group " + std::to_string(row));
  });
  // The program's table components hold its tables open while its queries run, and a table's
  // caches live as long as it is open, as SQLite's page cache lives with its connection.
  dbe::TDataCursor clips_held(directory);
  clips_held.Open("ClipTable", false);
  dbe::TDataCursor groups_held(directory);
  groups_held.Open("GroupTable", false);
  testing_support::TempDir sqlite_folder;
  SqliteDatabase db(sqlite_folder.str() + "/select.db");
  FillSqlite(db);
  for (std::size_t i = 0; i < queries.size(); ++i) {
    const Query& query = queries[i];
    figures[i].fresh = Interleaved(
        query.name,
        [&] {
          dbe::TQueryStatement statement(directory);
          statement.Prepare(query.engine_sql);
          dbe::TDataCursor* result = nullptr;
          statement.Execute(result);
          return ReadEngineRows(*result);
        },
        [&] {
          sqlite3_stmt* statement = db.Prepare(query.sqlite_sql.c_str());
          const std::int64_t rows = ReadSqliteRows(statement);
          sqlite3_finalize(statement);
          return rows;
        });
    dbe::TQueryStatement engine_statement(directory);
    engine_statement.Prepare(query.engine_sql);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> sqlite_statement(
        db.Prepare(query.sqlite_sql.c_str()), sqlite3_finalize);
    figures[i].prepared = Interleaved(
        query.name,
        [&] {
          dbe::TDataCursor* result = nullptr;
          engine_statement.Execute(result);
          return ReadEngineRows(*result);
        },
        [&] { return ReadSqliteRows(sqlite_statement.get()); });
  }
  return figures;
}

void BM_Select(benchmark::State& state) {
  const std::vector<Query> queries = Queries();
  for (auto _ : state) {
    const std::vector<Figures> figures = Measure();
    for (std::size_t i = 0; i < queries.size(); ++i) {
      for (const auto& [form, figure] :
           {std::pair{"fresh_", figures[i].fresh}, {"prepared_", figures[i].prepared}}) {
        const std::string name = form + std::string(queries[i].name);
        state.counters[name + "_ms"] = figure.engine_ms;
        state.counters[name + "_sqlite_ms"] = figure.sqlite_ms;
        state.counters[name + "_ratio"] = figure.engine_ms / figure.sqlite_ms;
      }
    }
  }
}

BENCHMARK(BM_Select)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
