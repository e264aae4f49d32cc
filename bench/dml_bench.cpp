// Data changes through SQL statements, beside SQLite on the same table and indexes (a primary
// key and a secondary index on the group column): 10,000 single-row INSERTs through one
// prepared statement with parameters inside one transaction, an UPDATE of 10,000 rows chosen by
// a key range, and a DELETE of 10,000 rows. Both sides run with their own durability settings
// (the engine's buffered writes, committed without a forced flush; SQLite's synchronous=OFF).
// The first round in a process pays for growing the process's heap, and the side that runs
// second reuses what the first freed: so one round warms both up unmeasured, the measured rounds
// alternate which side goes first, and each figure is the median over those rounds. Both sides
// check the rows each statement changed (the engine's RowsAffected, SQLite's sqlite3_changes).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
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
#include "dbengine/query/query_statement.h"
#include "dbengine/sql/exp_token.h"
#include "dbengine/sql/node_values.h"
#include "engine_field.h"
#include "sqlite_database.h"
#include "support/temp_dir.h"

namespace {

constexpr std::int32_t kRows = 10000;
constexpr int kMeasuredRounds = 5;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
  double insert_ms = 0;
  double update_ms = 0;
  double delete_ms = 0;
};

std::unique_ptr<dbe::TExpToken> IntegerValue(std::int32_t value) {
  auto node = std::make_unique<dbe::TExpToken>();
  node->Kind = dbe::kKindConstant;
  node->DataType = dbe::kDataTypeInteger;
  node->SetDataSize(4);
  dbe::WriteInteger(*node, value);
  return node;
}

std::unique_ptr<dbe::TExpToken> TextValue(const std::string& text) {
  auto node = std::make_unique<dbe::TExpToken>();
  node->Kind = dbe::kKindConstant;
  node->DataType = dbe::kDataTypeString;
  dbe::SetNodeText(*node, text);
  return node;
}

Figures RunEngine() {
  testing_support::TempDir folder;
  dbe::TEngineInstance instance;
  dbe::TDataSession& session = *instance.DataEngine().CreateSession();
  session.SetPrivateDirectory(folder.str());
  dbe::TDataDirectory directory(session, folder.str() + "/", "bench");
  const auto run = [&](const std::string& sql) {
    dbe::TQueryStatement statement(directory);
    statement.Prepare(sql);
    dbe::TDataCursor* result = nullptr;
    statement.Execute(result);
    return statement.RowsAffected;
  };
  {
    // The table through the engine's own definition grammar is not there yet: one cursor makes it.
    dbe::TTableDefinition definition;
    definition.LastAutoInc = 0;
    definition.Fields.push_back(bench::EngineField("Id", dbe::kDataTypeInteger, 0, 1, 25));
    definition.Fields.push_back(bench::EngineField("Grp", dbe::kDataTypeInteger, 0, 2, 30));
    definition.Fields.push_back(bench::EngineField("Title", dbe::kDataTypeString, 40, 3, 35));
    definition.PrimaryIndex.FieldCount = 1;
    definition.PrimaryIndex.FieldNumbers[0] = 1;
    definition.PrimaryIndex.Unique = true;
    dbe::TIndexDescriptor by_group;
    by_group.Name = "ByGrp";
    by_group.FieldCount = 1;
    by_group.FieldNumbers[0] = 2;
    definition.SecondaryIndexes.push_back(by_group);
    dbe::TDataCursor creator(directory);
    creator.SetTableName("Clips");
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
  }
  Figures figures;
  auto start = Clock::now();
  directory.StartTransaction(false);
  {
    dbe::TQueryStatement insert(directory);
    insert.Prepare("INSERT INTO Clips (Id, Grp, Title) VALUES (?, ?, ?)");
    std::vector<std::unique_ptr<dbe::TExpToken>> values;
    values.push_back(IntegerValue(0));
    values.push_back(IntegerValue(0));
    values.push_back(TextValue("a clip title"));
    dbe::TDataCursor* result = nullptr;
    for (std::int32_t i = 1; i <= kRows; ++i) {
      dbe::WriteInteger(*values[0], i);
      dbe::WriteInteger(*values[1], i % 50);
      insert.Execute(result, values);
      if (insert.RowsAffected != 1) throw std::runtime_error("engine INSERT missed its row");
    }
  }
  directory.CommitTransaction(false, true, false);
  figures.insert_ms = MillisecondsSince(start);
  start = Clock::now();
  if (run("UPDATE Clips SET Title = 'renamed', Grp = Grp + 1 WHERE Id >= 1 AND Id <= 10000") !=
      kRows) {
    throw std::runtime_error("engine UPDATE missed rows");
  }
  figures.update_ms = MillisecondsSince(start);
  start = Clock::now();
  if (run("DELETE FROM Clips WHERE Id <= 10000") != kRows) {
    throw std::runtime_error("engine DELETE missed rows");
  }
  figures.delete_ms = MillisecondsSince(start);
  return figures;
}

Figures RunSqlite() {
  testing_support::TempDir folder;
  SqliteDatabase db(folder.str() + "/dml.db");
  db.Exec("PRAGMA synchronous=OFF");
  db.Exec("CREATE TABLE Clips(Id INTEGER PRIMARY KEY, Grp INTEGER, Title TEXT)");
  db.Exec("CREATE INDEX ByGrp ON Clips(Grp)");
  Figures figures;
  auto start = Clock::now();
  db.Exec("BEGIN");
  sqlite3_stmt* insert = db.Prepare("INSERT INTO Clips (Id, Grp, Title) VALUES (?, ?, ?)");
  for (std::int32_t i = 1; i <= kRows; ++i) {
    sqlite3_bind_int(insert, 1, i);
    sqlite3_bind_int(insert, 2, i % 50);
    sqlite3_bind_text(insert, 3, "a clip title", -1, SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) db.Fail();
    if (sqlite3_changes(db.Handle()) != 1) throw std::runtime_error("SQLite INSERT missed its row");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  db.Exec("COMMIT");
  figures.insert_ms = MillisecondsSince(start);
  start = Clock::now();
  db.Exec("UPDATE Clips SET Title = 'renamed', Grp = Grp + 1 WHERE Id >= 1 AND Id <= 10000");
  if (sqlite3_changes(db.Handle()) != kRows) throw std::runtime_error("SQLite UPDATE missed rows");
  figures.update_ms = MillisecondsSince(start);
  start = Clock::now();
  db.Exec("DELETE FROM Clips WHERE Id <= 10000");
  if (sqlite3_changes(db.Handle()) != kRows) throw std::runtime_error("SQLite DELETE missed rows");
  figures.delete_ms = MillisecondsSince(start);
  return figures;
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

void BM_DataChanges(benchmark::State& state) {
  for (auto _ : state) {
    RunEngine();
    RunSqlite();
    std::vector<Figures> engine;
    std::vector<Figures> sqlite;
    for (int round = 0; round < kMeasuredRounds; ++round) {
      if (round % 2 == 0) {
        engine.push_back(RunEngine());
        sqlite.push_back(RunSqlite());
      } else {
        sqlite.push_back(RunSqlite());
        engine.push_back(RunEngine());
      }
    }
    const auto report = [&](const std::string& name, double Figures::*figure) {
      std::vector<double> ours;
      std::vector<double> theirs;
      std::vector<double> ratios;
      for (int round = 0; round < kMeasuredRounds; ++round) {
        ours.push_back(engine[round].*figure);
        theirs.push_back(sqlite[round].*figure);
        ratios.push_back(ours.back() / theirs.back());
      }
      state.counters[name + "_ms"] = Median(ours);
      state.counters[name + "_sqlite_ms"] = Median(theirs);
      state.counters[name + "_ratio"] = Median(ratios);
    };
    report("insert", &Figures::insert_ms);
    report("update", &Figures::update_ms);
    report("delete", &Figures::delete_ms);
  }
}

BENCHMARK(BM_DataChanges)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
