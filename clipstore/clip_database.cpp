// Opening and closing the clip database, and the components' settings.
#include "clipstore/clip_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "clipstore/background_backup.h"
#include "clipstore/clip_schema.h"
#include "clipstore/closed_table_stamps.h"
#include "clipstore/connection_failed.h"
#include "dbengine/components/progress_events.h"
#include "platform/classlib/database_error.h"

namespace clipstore {
namespace {

// The tables whose files a start reads through for damage unless the last close left them so.
constexpr const char* kStampedTables[] = {kClipTableName, kGroupTableName};

// The log's line for data a table could not keep as it was (an index built again at open that
// takes equal keys now, or a restructure).
std::string DataLostLine(const std::string& table, dbc::TDataLossCause cause,
                         const std::string& context) {
  const auto what = [&]() -> std::string {
    switch (cause) {
      case dbc::dlKeyViolation: return "duplicate key in the index " + context;
      case dbc::dlValidityCheckFail: return "a value outside the bounds of the field " + context;
      case dbc::dlFieldDeletion: return "the field " + context + " is dropped";
      case dbc::dlFieldConversion: return "a value of the field " + context + " cannot be converted";
      case dbc::dlUnknown: break;
    }
    return "a record could not be written";
  };
  return "Table " + table + ": data lost: " + what();
}

}  // namespace

ClipStore::ClipStore(ClipStoreHost& host, const std::string& private_dir) : host_(host) {
  SetUpComponents(private_dir);
  InitBuiltinGroupIds();
}

ClipStore::~ClipStore() {
  try {
    LEDRAEngine.SetActive(false);
  } catch (const std::exception&) {
    // The engine's files close with the unit either way.
  }
}

void ClipStore::SetUpComponents(const std::string& private_dir) {
  ApplyEngineSettings();
  LEDRASession.SetSessionName(kDatabaseName);
  LEDRASession.SetLockProtocol(dbc::lpOptimistic);
  LEDRASession.SetPrivateDir(private_dir);
  LEDRADatabase.SetSessionName(kDatabaseName);
  LEDRADatabase.SetDatabaseName(kDatabaseName);
  LEDRADatabase.OnBackupProgress = [this](classlib::TComponent&, const std::string& step,
                                          std::uint16_t) { LEDRADatabaseBackupProgress(step); };
  LEDRADatabase.OnBackupLog = [this](classlib::TComponent&, const std::string& line) {
    LEDRADatabaseBackupLog(line);
  };
  LEDRADatabase.OnRestoreProgress = [this](classlib::TComponent&, const std::string& step,
                                           std::uint16_t) { LEDRADatabaseRestoreProgress(step); };
  LEDRADatabase.OnRestoreLog = [this](classlib::TComponent&, const std::string& line) {
    LEDRADatabaseRestoreLog(line);
  };
  for (dbc::TLEDRATable* table : {&TableClips, &TableGroups}) {
    table->SetDatabaseName(kDatabaseName);
    table->SetSessionName(kDatabaseName);
    // The one index definition the tables are created and restructured with; the named
    // indexes are added afterwards.
    table->IndexDefs().Add("LEDRATableClipsDBISA1", "RecordID", dbc::ixPrimary | dbc::ixUnique);
    // The engine's answers stand; the log keeps what it reported.
    table->OnDataLost = [this, table](classlib::TComponent&, dbc::TDataLossCause cause,
                                      const std::string& context, bool&, bool&) {
      host_.WriteLogLine(DataLostLine(table->TableName(), cause, context));
    };
  }
  TableClips.SetTableName(kClipTableName);
  TableGroups.SetTableName(kGroupTableName);
  // Verify finds a definition the disk damaged, and repair puts it back, by these.
  for (const auto& [table, fields] : {std::pair{&TableClips, ClipTableFields()},
                                      std::pair{&TableGroups, GroupTableFields()}}) {
    dbc::TLEDRAFieldDefs known;
    DefineFields(known, fields);
    table->SetKnownFieldDefs(known);
  }
  for (dbc::TLEDRAQuery* query : {&LEDRAQueryClips, &LEDRAQueryGroups, &LEDRAQueryClipHelper}) {
    query->SetDatabaseName(kDatabaseName);
    query->SetSessionName(kDatabaseName);
  }
  LEDRAQueryClips.RequestLive = true;
  LEDRAQueryClips.SQL().SetText("select * From ClipTable;");
  DataSourceClips.SetDataSet(&TableClips);
  DataSourceGroups.SetDataSet(&TableGroups);
  DataSourceQueryClips.SetDataSet(&LEDRAQueryClips);
  for (classlib::TDataSource* source : {&DataSourceClips, &DataSourceGroups, &DataSourceQueryClips}) {
    source->SetEnabled(false);
  }
}

void ClipStore::ApplyEngineSettings() {
  dbc::TLEDRAEngineInstance& engine = LEDRAEngine.Settings();
  using dbc::TTableExtension;
  engine.SetEngineType(dbc::etClient);
  engine.SetLockFileName(kLockFileName);
  static constexpr struct {
    TTableExtension which;
    const char* extension;
  } kExtensions[] = {
      {TTableExtension::Data, ".dat"},         {TTableExtension::Index, ".idx"},
      {TTableExtension::Blob, ".blb"},         {TTableExtension::DataBackup, ".dbk"},
      {TTableExtension::IndexBackup, ".ibk"},  {TTableExtension::BlobBackup, ".bbk"},
      {TTableExtension::DataUpgrade, ".dup"},  {TTableExtension::IndexUpgrade, ".iup"},
      {TTableExtension::BlobUpgrade, ".bup"},  {TTableExtension::DataTemp, ".dattemp"},
      {TTableExtension::IndexTemp, ".idxtemp"}, {TTableExtension::BlobTemp, ".blbtemp"},
  };
  for (const auto& row : kExtensions) engine.SetTableExtension(row.which, row.extension);
  engine.SetCreateTempTablesInDatabase(true);
  engine.SetMaxTableDataBufferSize(kClipStoreBufferBytes);
  engine.SetMaxTableIndexBufferSize(kClipStoreBufferBytes);
  engine.SetMaxTableBlobBufferSize(kClipStoreBufferBytes);
}

std::optional<ClipStore::OpenFailure> ClipStore::OpenDatabase(const std::string& config_dir) {
  config_dir_ = config_dir;
  const std::string folder = config_dir + "Database";
  try {
    LEDRAEngine.SetActive(false);
    ApplyEngineSettings();
    LEDRADatabase.SetDirectory(folder);
    LEDRADatabase.SetDatabaseName(kDatabaseName);
    TableClips.SetActive(false);
    TableGroups.SetActive(false);
    if (!CreateOrUpgradeTables()) return std::nullopt;
    LEDRADatabase.SetConnected(true);
  } catch (const ConnectionFailed&) {
    // Reported, and the process is ending.
  } catch (const classlib::EDatabaseError& error) {
    return OpenFailure{"Error EX4 for db file " + folder + "/" + kDatabaseName + " : " +
                           error.Message(),
                       true, true};
  } catch (const classlib::Exception& error) {
    return OpenFailure{"Error EX5: " + error.Message(), true, false};
  } catch (const std::exception&) {
    return OpenFailure{"Exception in DatabaseInitialize.", false, false};
  }
  return std::nullopt;
}

void ClipStore::DatabaseInitialize(const std::string& config_dir) {
  if (const std::optional<OpenFailure> failure = OpenDatabase(config_dir)) {
    host_.ShowStatusMessageError(failure->text, failure->show);
  }
}

void ClipStore::OpenAtStart(const std::string& config_dir) {
  // Asked before the open, which may write the files.
  const bool as_closed = TablesAsLastClosed(config_dir + "Database/", kStampedTables);
  const std::optional<OpenFailure> failure = OpenDatabase(config_dir);
  // Only a database that is there can be checked: anything else is reported as it is.
  if (failure && (!failure->from_database || !LEDRADatabase.Connected())) {
    host_.ShowStatusMessageError(failure->text, failure->show);
    return;
  }
  if (!LEDRADatabase.Connected()) return;
  if (!failure && as_closed) return;
  CheckTablesAtStart(failure ? failure->text : std::string());
}

void ClipStore::DatabaseShutdown() {
  StopBackupMove();
  if (!DatabaseEngineActive()) return;
  // No control reads the tables while they close.
  host_.SetGroupTreeEnabled(false);
  if (TableClips.Active() &&
      (TableClips.State() == classlib::dsEdit || TableClips.State() == classlib::dsInsert)) {
    TableClips.Post();
  }
  // Tables found damaged, or never opened, are read through at the next start.
  const bool whole = !damage_found_ && TableClips.Active() && TableGroups.Active();
  LEDRAEngine.SetActive(false);
  if (whole) RecordClosedTables(DatabaseFolder(), kStampedTables);
}

void ClipStore::FlushClipTable() {
  if (TableClips.Active()) TableClips.FlushBuffers();
}

}  // namespace clipstore
