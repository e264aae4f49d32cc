#include "clipstore/clip_database.h"

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "mainwindow/form/main_form.h"
#include "platform/classlib/exception.h"
#include "platform/desktop/message_box.h"

namespace clipstore {

ClipDatabase::ClipDatabase(const std::string& database_folder, const std::string& private_dir)
    : engine_(std::make_unique<dbe::TEngineInstance>()) {
  dbe::TDataEngine& engine = engine_->DataEngine();
  engine.DataBackupExtension = ".dbk";
  engine.IndexBackupExtension = ".ibk";
  engine.BlobBackupExtension = ".bbk";
  engine.DataTempExtension = ".dattemp";
  engine.IndexTempExtension = ".idxtemp";
  engine.BlobTempExtension = ".blbtemp";
  engine.CreateTempTablesInDatabase = true;
  engine.Startup(kLockFileName);
  try {
    session_ = engine.CreateSession();
    session_->Name = std::string(kDatabaseName) + "_1";
    session_->SetLockProtocol(dbe::lpOptimistic);
    session_->SetPrivateDirectory(private_dir);
    directory_ = session_->OpenDirectory(kDatabaseName, database_folder, 0, false, true);
  } catch (...) {
    engine.Shutdown();
    throw;
  }
}

ClipDatabase::~ClipDatabase() {
  try {
    session_->CloseDirectory(directory_, false);
    engine_->DataEngine().Shutdown();
  } catch (const std::exception&) {
    // The engine's files close with it either way.
  }
}

void ClipDatabase::FlushClipTable() {
  dbe::TDataTable* table = directory_->FindTable("ClipTable");
  if (table != nullptr && table->IsOpen) table->FlushBuffers(false, false, false, false, true);
}

}  // namespace clipstore

namespace mainwindow {

bool TMainForm::DatabaseEngineActive() const { return database_ != nullptr; }

void TMainForm::DatabaseInitialize() {
  Trace("TMainForm::DatabaseInitialize");
  database_.reset();
  const std::string folder = ConfigDir + "Database";
  try {
    database_ = std::make_unique<clipstore::ClipDatabase>(folder, DatabaseTempDir);
  } catch (const dbe::ELEDRAEngineError& error) {
    // The connection itself failed (as when another program holds the folder): nothing of
    // this run may go on.
    desktop::ShowMessageBox(
        "ERROR: Unable to connect to database - is program already running in the tray?\r\n\r\n"
        "Exiting.",
        "", desktop::MessageBoxButtons::kOk);
    ExitProcess(-1);
  } catch (const classlib::Exception& error) {
    ShowStatusMessageError("Error EX5: " + std::string(error.what()), true, false, false);
  } catch (const std::exception&) {
    ShowStatusMessageError("Exception in DatabaseInitialize.", false, false, false);
  }
}

void TMainForm::DatabaseShutdown() {
  if (!DatabaseEngineActive()) return;
  Trace("TMainForm::DatabaseShutdown");
  PostTableClips();
  database_.reset();
}

}  // namespace mainwindow
