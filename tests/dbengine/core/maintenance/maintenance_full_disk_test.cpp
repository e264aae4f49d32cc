// Optimize, alter (by copy and by rebuilt indexes) and copy on a disk that fills up at any
// write of the files they build: each fails without leaving a half-built file behind, the
// original table keeps its bytes, and the table opens exclusively again.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dbengine/core/engine/engine_error.h"
#include "data_lost_script.h"
#include "table_maintenance_fixture.h"

namespace dbe {
namespace {

// Every write to a file whose name holds the marker fails from the fail_from-th on.
struct TFullDisk {
  std::string marker;
  int fail_from = 0;
  bool armed = false;
  int writes = 0;
};

bool RefuseOnFullDisk(void* user_data, const std::string& file_name) {
  auto& disk = *static_cast<TFullDisk*>(user_data);
  if (!disk.armed || file_name.find(disk.marker) == std::string::npos) return false;
  return ++disk.writes >= disk.fail_from;
}

class MaintenanceFullDiskTest : public TableMaintenanceTest {
 protected:
  ~MaintenanceFullDiskTest() override { engine_.SetWriteFaultHook(nullptr, nullptr); }

  std::vector<Bytes> ItemFiles() const {
    return {ReadWholeFile(PathOf("Items.dat")), ReadWholeFile(PathOf("Items.idx")),
            ReadWholeFile(PathOf("Items.blb"))};
  }

  void AlterItems(const TTableDefinition& definition) {
    TDataCursor cursor(directory_);
    cursor.SetTableName(kTable);
    cursor.Exclusive = true;
    TDataLostScript script;
    cursor.SetDataLostCallback(&script, ScriptedDataLost);
    cursor.AlterTable(definition, std::nullopt, true);
  }
};

TEST_F(MaintenanceFullDiskTest, AFailedWriteAnywhereLeavesNoHalfBuiltFiles) {
  CreateItems(30, 5);
  TTableDefinition more_indexes = ItemsDefinition();
  more_indexes.SecondaryIndexes.push_back(Index("ByNameRank", {kName, kRank}, 0, false));
  TTableDefinition retyped = ItemsDefinition();
  retyped.Fields[1] = table_fixtures::Field("Rank", classlib::ftLargeint, 0);
  retyped.Fields[1].FieldNumber = kRank;
  struct Case {
    const char* name;
    const char* marker;  // in the names of the files the operation builds
    std::function<void()> run;
  };
  const Case cases[] = {
      {"optimize", "_optimize",
       [this] {
         TDataCursor cursor(directory_);
         cursor.Exclusive = true;
         cursor.SetTableName(kTable);
         cursor.OptimizeTable("", true);
       }},
      {"copy", "Copied",
       [this] {
         TDataCursor cursor(directory_);
         cursor.Open(kTable, false);
         cursor.CopyTable("", "Copied", true);
       }},
      {"alter of the indexes", "_alter", [&] { AlterItems(more_indexes); }},
      {"alter by copy", "_alter", [&] { AlterItems(retyped); }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::set<std::string> files = Files();
    const std::vector<Bytes> old_files = ItemFiles();
    for (int fail_from = 1;; ++fail_from) {
      SCOPED_TRACE(fail_from);
      ASSERT_LT(fail_from, 500) << "the operation never completed";
      TFullDisk disk{row.marker, fail_from, true};
      engine_.SetWriteFaultHook(&disk, RefuseOnFullDisk);
      const TErrorCode code = CodeOf(row.run);
      engine_.SetWriteFaultHook(nullptr, nullptr);
      if (code == LEDRA_NONE) {
        EXPECT_GT(fail_from, 1);
        break;  // every write found room
      }
      EXPECT_EQ(Files(), files);
      EXPECT_EQ(ItemFiles(), old_files);
      TDataCursor reopened(directory_);
      OpenExclusive(reopened);
      reopened.Close();
    }
  }
  ExpectIndexesSound();
}

}  // namespace
}  // namespace dbe
