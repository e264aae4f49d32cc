// The directory's backup: every listed table's data, index and BLOB file copied into one
// backup file while no session writes to the directory; and the description of a backup file.
#include <exception>
#include <memory>
#include <vector>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/files/engine_file.h"
#include "dbengine/core/files/engine_paths.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/maintenance/backup_file_layout.h"
#include "dbengine/core/maintenance/backup_file_reader.h"
#include "dbengine/core/maintenance/backup_names.h"
#include "dbengine/core/maintenance/backup_progress.h"
#include "dbengine/core/maintenance/directory_range_lock.h"
#include "dbengine/core/maintenance/opened_table.h"
#include "dbengine/core/maintenance/remote_backup_requests.h"
#include "platform/classlib/date_time.h"

namespace dbe {
namespace {

// The length is narrowed to 32 bits, which suits the header and entries written here; table
// contents go through CopyToFile instead.
void WriteBytes(TEngineFile& file, const std::vector<std::uint8_t>& bytes) {
  file.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// One file's entry and copy; the log line names the step ("data", "index" or "BLOBs").
void BackUpFile(TDataDirectory& directory, TEngineFile& backup, TEngineFile& source,
                const std::string& table_name, const char* step, bool data_file,
                std::int32_t blob_field_count, std::uint8_t level) {
  // The size is read once and stored ahead of the copy, and a restore relies on it to read or skip
  // the section. The file must therefore not change in between, which the transaction lock held by
  // Backup ensures. It is the source's size, whatever the compression level.
  const std::int64_t size = source.GetSize();
  WriteBytes(backup, EncodeBackupFileEntry(
                         {FileNameWithoutFolder(source.FileName), blob_field_count, size},
                         data_file));
  directory.ReportLog("Backing up table " + table_name + " (" + step + ") " +
                      std::to_string(size) + " bytes");
  // Must outlive the copy, since its user data is handed to the callback.
  TBackupCopyProgress progress(directory, source.FileName);
  source.CopyToFile(backup, level, directory.Session().GetProgressStepPercent(),
                    TBackupCopyProgress::Callback(), progress.UserData());
}

// The opened state is handed to the caller to release: a state closed while the transaction
// bytes of all tables are held would give up its own byte of that range (its lock entry marks it
// as held), which cannot be released on its own.
void BackUpTable(TDataDirectory& directory, TEngineFile& backup, const std::string& table_name,
                 std::uint8_t level, std::vector<std::unique_ptr<TOpenedTable>>& opened) {
  directory.ReportLog("Starting backup of table " + table_name);
  // Stored in the caller's list before any copying, so that an error part-way still leaves the
  // state to be closed by the caller and not here.
  opened.push_back(std::make_unique<TOpenedTable>(directory, table_name));
  TDataTable& table = opened.back()->Table();
  // This count goes into the data file's entry and tells a restore whether a third entry follows:
  // a table with 2 BLOB fields gives data, index and BLOB entries, one with 0 gives just data and
  // index. The order is fixed, as the restore reads the entries in the same sequence.
  const std::int32_t blob_fields = table.DataFile().State().Header().BlobFieldCount;
  BackUpFile(directory, backup, table.DataFile(), table_name, "data", true, blob_fields, level);
  BackUpFile(directory, backup, table.IndexFile(), table_name, "index", false, 0, level);
  if (blob_fields > 0) {
    BackUpFile(directory, backup, table.BlobFile(), table_name, "BLOBs", false, 0, level);
  }
  directory.ReportLog("Backup of table " + table_name + " completed");
}

}  // namespace

// Holds the transaction bytes of the directory while it writes the header and then one section per
// table. In the local case a failure inside the try block is not raised: the partial file is
// removed, the exception is kept in last_maintenance_failure_ and false is returned.
bool TDataDirectory::Backup(const std::string& backup_file_name, const std::string& description,
                            const std::vector<std::string>& table_names,
                            std::uint8_t compression_level, bool progress_wanted,
                            bool log_wanted) {
  last_maintenance_failure_ = nullptr;
  // The two flags only tell a server what to send back.
  if (IsRemote()) {
    return RemoteBackup(*this, backup_file_name, description, table_names, compression_level,
                        progress_wanted, log_wanted);
  }
  TDataEngine& engine = session_->DataEngine();
  const std::string path = GetPath();
  // Declared outside the try block so that the handler can still close and delete it. The created
  // flag keeps the handler from deleting a file of that name which this call did not make.
  TEngineFile backup(engine);
  backup.FileName = backup_file_name;
  bool created = false;
  try {
    // Released after the transaction bytes (see BackUpTable).
    std::vector<std::unique_ptr<TOpenedTable>> opened;
    CommitBeforeMaintenance();
    ReportLog("Backup of database " + path + " started at " + BackupLogTime());
    // Locals are destroyed in reverse order, so being declared after opened makes this lock go
    // first when an error unwinds the block. Moving it above opened would close the tables while
    // the bytes are still held.
    TDirectoryRangeLock transactions(*locks_, TDirectoryRangeLock::Kind::kTransactions);
    backup.Exclusive = true;
    backup.CreateFile();
    created = true;
    ReportLog("Backup file " + backup_file_name + " created");

    TBackupHeader header;
    header.Signature = engine.SignatureDigest();
    header.DateTime = classlib::Now();
    header.Description = description;
    // Names are stored without the data extension; if that were .dat, both orders.dat and orders
    // would become orders. The sections are written from this same list, so their count and order
    // match the header, which a restore depends on.
    for (const std::string& name : table_names) {
      header.TableNames.push_back(RemoveFileExt(name, engine.DataExtension));
    }
    WriteBytes(backup, EncodeBackupHeader(header));
    for (const std::string& name : header.TableNames) {
      BackUpTable(*this, backup, name, compression_level, opened);
    }
    // The file is closed while writers are still kept out. An error from the close or from the
    // release also reaches the handler, which then deletes the file although every section was
    // written.
    backup.Close();
    transactions.Release();
    ReportLog("Backup of database " + path + " completed at " + BackupLogTime());
    return true;
  } catch (const std::exception& error) {
    // The table states and the lock belonged to the try block, so they are already gone when this
    // cleanup runs.
    if (created) {
      try {
        backup.Close();
        backup.Delete();
      } catch (const std::exception&) {
        // The first error is the one reported.
      }
    }
    // The inner handler has finished by now, so the current exception is again the one that ended
    // the backup, even if the cleanup raised another.
    last_maintenance_failure_ = std::current_exception();
    ReportLog("Error during backup of database " + path + " - " + error.what());
    return false;
  }
}

// Reads only the header, so true says nothing about the table sections behind it. On a local
// failure table_names is left empty, description and date keep the caller's values, and the error
// is dropped without being recorded.
bool TDataDirectory::GetBackupInfo(const std::string& backup_file_name, std::string& description,
                                   double& backup_date_time,
                                   std::vector<std::string>& table_names) {
  table_names.clear();
  if (IsRemote()) {
    return RemoteGetBackupInfo(*this, backup_file_name, description, backup_date_time,
                               table_names);
  }
  try {
    TDataEngine& engine = session_->DataEngine();
    TEngineFile backup(engine);
    backup.FileName = backup_file_name;
    backup.Exclusive = true;
    backup.ReadOnly = true;
    backup.Open();
    TBackupFileReader reader(backup);
    // Not const, so that the description and the names can be moved out. The outputs are set only
    // after the header was read successfully.
    TBackupHeader header =
        reader.ReadHeader(engine.SignatureDigest(), MD5DigestString(kDefaultEngineSignature));
    description = std::move(header.Description);
    backup_date_time = header.DateTime;
    table_names = std::move(header.TableNames);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Turns the file name of a running copy into the table name plus its step before passing on the
// percentage. A remote directory's name is passed on unchanged.
void TDataDirectory::ReportBackupProgress(const std::string& file_name,
                                          std::int32_t percent) const {
  if (!progress_callback_.Installed()) return;
  if (IsRemote()) {
    ReportProgress(file_name, percent);
    return;
  }
  const TDataEngine& engine = session_->DataEngine();
  const std::string name = FileNameWithoutFolder(file_name);
  // The extensions are references to the engine's own strings, so the table follows its settings
  // without copying them.
  const struct {
    const std::string& extension;
    const char* step;
  } steps[] = {{engine.DataExtension, " (data)"},
               {engine.IndexExtension, " (indexes)"},
               {engine.BlobExtension, " (BLOBs)"}};
  // The first extension that yields a table name decides the step: with .dat for data files, a
  // path ending in orders.dat is reported as "orders (data)". A name that fits none of the three
  // reports nothing.
  for (const auto& step : steps) {
    const std::string table_name = TableNameOfFile(name, step.extension);
    if (!table_name.empty()) {
      ReportProgress(table_name + step.step, percent);
      return;
    }
  }
}

}  // namespace dbe
