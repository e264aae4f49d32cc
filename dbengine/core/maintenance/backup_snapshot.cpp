// The snapshot half of a backup written off the engine's thread: every listed table's data,
// index and BLOB file kept as it is while no session writes to the directory (an in-memory
// one copied plainly into the staging folder).
#include "dbengine/core/maintenance/backup_snapshot.h"

#include <memory>
#include <vector>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/copy_before_write.h"
#include "dbengine/core/files/engine_file.h"
#include "dbengine/core/files/engine_paths.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/maintenance/backup_names.h"
#include "dbengine/core/maintenance/directory_range_lock.h"
#include "dbengine/core/maintenance/opened_table.h"
#include "platform/classlib/date_time.h"
#include "platform/classlib/exception.h"

namespace dbe {
namespace {

// The source as the directory's backup would read it: the file object's bytes, which after the
// commit before maintenance hold all of the table (no buffered page is newer). An operating-
// system file is kept where it lies; any other is copied into a new file of the staging folder.
void SnapFile(TDataEngine& engine, TEngineFile& source, const std::string& staging_folder,
              std::int32_t blob_field_count, bool data_file, TBackupSnapshot& snapshot) {
  TBackupSnapshotFile file;
  file.Entry = {FileNameWithoutFolder(source.FileName), blob_field_count, source.GetSize()};
  file.DataFile = data_file;
  if (const auto identity = source.File != nullptr ? source.File->OSFileIdentity() : std::nullopt) {
    if (snapshot.KeptFiles == nullptr) {
      snapshot.KeptFiles =
          std::make_unique<TSnapshotFileSet>(staging_folder + kSnapshotSideFileName);
    }
    file.Kept = snapshot.KeptFiles->Keep(source.FileName, *identity, file.Entry.Size);
    if (file.Kept != nullptr) {
      snapshot.Files.push_back(std::move(file));
      return;
    }
  }
  file.StagedPath = staging_folder + file.Entry.FileName;
  TEngineFile staged(engine);
  staged.FileName = file.StagedPath;
  staged.Exclusive = true;
  staged.CreateFile();
  source.CopyToFile(staged, 0, 100, nullptr, nullptr);
  staged.Close();
  snapshot.Files.push_back(std::move(file));
}

}  // namespace

void TDataDirectory::SnapshotForBackup(const std::string& staging_folder,
                                       const std::string& description,
                                       const std::vector<std::string>& table_names,
                                       TBackupSnapshot& snapshot) {
  if (IsRemote()) {
    throw classlib::Exception("A remote database is backed up by its server, not from a snapshot");
  }
  TDataEngine& engine = session_->DataEngine();
  // Built aside, so that a failure part-way detaches what was kept by then.
  TBackupSnapshot taken;
  // Released after the transaction bytes (see TDataDirectory::Backup).
  std::vector<std::unique_ptr<TOpenedTable>> opened;
  CommitBeforeMaintenance();
  TDirectoryRangeLock transactions(*locks_, TDirectoryRangeLock::Kind::kTransactions);
  TBackupHeader& header = taken.Header;
  header.Signature = engine.SignatureDigest();
  header.DateTime = classlib::Now();
  header.Description = description;
  for (const std::string& name : table_names) {
    header.TableNames.push_back(RemoveFileExt(name, engine.DataExtension));
  }
  for (const std::string& name : header.TableNames) {
    opened.push_back(std::make_unique<TOpenedTable>(*this, name));
    TDataTable& table = opened.back()->Table();
    const std::int32_t blob_fields = table.DataFile().State().Header().BlobFieldCount;
    SnapFile(engine, table.DataFile(), staging_folder, blob_fields, true, taken);
    SnapFile(engine, table.IndexFile(), staging_folder, 0, false, taken);
    if (blob_fields > 0) SnapFile(engine, table.BlobFile(), staging_folder, 0, false, taken);
  }
  transactions.Release();
  snapshot = std::move(taken);
}

}  // namespace dbe
