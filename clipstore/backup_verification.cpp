// Whether a backup file would restore: it is restored into a staging folder of its own through
// a database component of its own, and both tables must be whole and verify, as a restore
// demands. The live database and its tables are never touched.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "clipstore/clip_schema.h"
#include "clipstore/clip_store.h"
#include "clipstore/restore_staging.h"
#include "dbengine/components/database_component.h"
#include "dbengine/components/table_component.h"

namespace clipstore {
namespace {

constexpr char kCheckDatabaseName[] = "QvnBackupCheck";

}  // namespace

bool ClipStore::BackupVerifies(const std::string& backup_path) {
  try {
    // The store restores nothing meanwhile: the restore's staging folder is free.
    const RestoreStaging staging(DatabaseFolder());
    dbc::TLEDRADatabase database;
    database.SetSessionName(kDatabaseName);
    database.SetDatabaseName(kCheckDatabaseName);
    database.SetDirectory(staging.Folder());
    database.SetConnected(true);
    const std::vector<std::string> tables = {kClipTableName, kGroupTableName};
    if (!database.Restore(backup_path, tables)) return false;
    for (const std::string& name : tables) {
      if (!staging.HoldsTable(name)) return false;
    }
    bool sound = true;
    for (const auto& [name, fields] : {std::pair{kClipTableName, ClipTableFields()},
                                       std::pair{kGroupTableName, GroupTableFields()}}) {
      dbc::TLEDRATable table;
      table.SetSessionName(kDatabaseName);
      table.SetDatabaseName(kCheckDatabaseName);
      table.SetTableName(name);
      dbc::TLEDRAFieldDefs known;
      DefineFields(known, fields);
      table.SetKnownFieldDefs(known);
      sound = sound && table.VerifyTable();
    }
    database.SetConnected(false);
    return sound;
  } catch (const std::exception&) {
    // A backup the engine cannot read is no backup to keep for its own sake.
    return false;
  }
}

}  // namespace clipstore
