// Request round trips of a remote session over loopback to the tests' server, beside the same
// calls on a local folder: 10,000 table lookups (TableExists asks the server each time for a
// table no cursor holds open). Remote cursors are not built yet, so key lookups and appends
// cannot be measured over the protocol.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/core/values/field_data_type.h"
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
  dbe::ComputePhysicalSize(field);
  field.FieldNumber = 1;
  field.Offset = 25;
  dbe::TTableDefinition definition;
  definition.Fields = {field};
  definition.PrimaryIndex = dbe::DefaultPrimaryIndexDescriptor();
  return definition;
}

double LookupsMs(dbe::TDataDirectory& directory) {
  const auto start = Clock::now();
  for (int i = 0; i < kLookups; ++i) {
    benchmark::DoNotOptimize(directory.TableExists(i % 2 == 0 ? "Clips" : "Missing", false, false));
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_TableLookups(benchmark::State& state) {
  testing_support::TempDir folder;
  dbe::TEngineInstance instance;
  dbe::TDataEngine& engine = instance.DataEngine();
  dbe::TDataSession& local = *engine.CreateSession();
  dbe::TDataDirectory local_directory(local, folder.str() + "/", "Remote");
  dbe::TDataTable& table =
      local_directory.CreateTable("Clips", NameTable(), false);
  local_directory.ReleaseTable(table, false, false, nullptr, nullptr);
  dbe::TTestServer server(engine, {.Folder = folder.str() + "/"});
  dbe::TDataSession& remote = *engine.CreateSession();
  remote.SetRemote(true);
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
  remote.Logout();
}

BENCHMARK(BM_TableLookups)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
