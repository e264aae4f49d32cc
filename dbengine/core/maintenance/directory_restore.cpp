// The directory's restore: the listed tables' files written back from a backup file while no
// other session reads or writes the directory. Every wanted table's files are first written
// under temporary names; only when the whole backup was read, each copy ending at its stated
// size and nothing left after the last section, are they put in place, a table's files
// together. A damaged backup leaves every table's current files as they were.
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/files/engine_file.h"
#include "dbengine/core/files/engine_paths.h"
#include "dbengine/core/maintenance/backup_file_reader.h"
#include "dbengine/core/maintenance/backup_names.h"
#include "dbengine/core/maintenance/backup_progress.h"
#include "dbengine/core/maintenance/directory_range_lock.h"
#include "dbengine/core/maintenance/remote_backup_requests.h"

namespace dbe {
namespace {

// The extension of the temporary files a restore writes before putting them in place.
constexpr const char* kRestoreTempExtension = ".rst";

// The files of one table written from the backup under temporary names. PutInPlace replaces
// the table's files by them, and deletes a file of the table that the backup does not hold;
// until then, and for any left when an error passes, the destructor deletes them.
class TRestoredFiles {
 public:
  TRestoredFiles(TDataEngine& engine, bool in_memory, std::string table_name)
      : engine_(engine), in_memory_(in_memory), table_name_(std::move(table_name)) {}
  ~TRestoredFiles() {
    for (const Entry& entry : entries_) engine_.DeleteFile(entry.temporary_name, in_memory_);
  }
  TRestoredFiles(const TRestoredFiles&) = delete;
  TRestoredFiles& operator=(const TRestoredFiles&) = delete;

  // A new temporary file in the folder, which PutInPlace will name final_name.
  std::string Add(const std::string& folder, const std::string& final_name) {
    entries_.push_back({engine_.GetUniqueFileName(folder, kRestoreTempExtension, in_memory_),
                        final_name});
    return entries_.back().temporary_name;
  }
  // A file the table has now and the backup does not hold: it goes when the others come.
  void AddStale(const std::string& final_name) { stale_.push_back(final_name); }
  const std::string& TableName() const { return table_name_; }

  void PutInPlace() {
    for (const std::string& name : stale_) {
      if (engine_.FileExists(name, in_memory_)) Check(engine_.DeleteFile(name, in_memory_), name);
    }
    stale_.clear();
    while (!entries_.empty()) {
      const Entry& entry = entries_.front();
      if (engine_.FileExists(entry.final_name, in_memory_)) {
        Check(engine_.DeleteFile(entry.final_name, in_memory_), entry.final_name);
      }
      Check(engine_.RenameFile(entry.temporary_name, in_memory_, entry.final_name),
            entry.final_name);
      entries_.erase(entries_.begin());
    }
  }

 private:
  struct Entry {
    std::string temporary_name;
    std::string final_name;
  };

  void Check(std::int32_t result, const std::string& file_name) {
    if (result < 0) {
      engine_.RaiseError(static_cast<TErrorCode>(-result), {.TableName = file_name});
    }
  }

  TDataEngine& engine_;
  bool in_memory_;
  std::string table_name_;
  std::vector<Entry> entries_;
  std::vector<std::string> stale_;
};

class TSectionRestorer {
 public:
  TSectionRestorer(TDataDirectory& directory, TBackupFileReader& reader,
                   const std::vector<std::string>& wanted_names)
      : directory_(directory),
        engine_(directory.Session().DataEngine()),
        reader_(reader),
        wanted_names_(wanted_names) {}

  // Reads one table section: writes its files under temporary names when it is wanted, else
  // reads past it.
  void RestoreNextSection() {
    const TBackupFileEntry data = ReadEntry(true);
    const std::string* wanted = FindWanted(data.FileName);
    if (wanted == nullptr) {
      SkipCopy(data);
      SkipCopy(ReadEntry(false));
      if (data.BlobFieldCount > 0) SkipCopy(ReadEntry(false));
      return;
    }
    RestoreTable(RemoveFileExt(*wanted, engine_.DataExtension), data);
  }

  // Puts every restored table's files in place, in the order of the backup.
  void PutAllInPlace() {
    for (const std::unique_ptr<TRestoredFiles>& files : restored_) {
      files->PutInPlace();
      directory_.ReportLog("Restore of table " + files->TableName() + " completed");
    }
    restored_.clear();
  }

 private:
  TBackupFileEntry ReadEntry(bool data_file) {
    return reader_.ReadFileEntry(data_file, engine_.MaxTableFileSize);
  }

  void SkipCopy(const TBackupFileEntry& entry) {
    reader_.File().SkipCopy(reader_.File(), entry.Size);
  }

  // The requested name that equals the stored data file's name, both without the data
  // extension, letter case ignored.
  const std::string* FindWanted(const std::string& stored_data_name) const {
    const std::string stored = RemoveFileExt(stored_data_name, engine_.DataExtension);
    for (const std::string& name : wanted_names_) {
      if (CompareIgnoreCase(RemoveFileExt(name, engine_.DataExtension), stored) == 0) {
        return &name;
      }
    }
    return nullptr;
  }

  [[noreturn]] void RaiseInvalidBackup() const {
    engine_.RaiseError(LEDRA_BADSIGNATURE, {.TableName = reader_.File().GetFileName()});
  }

  // The file name for a stored one: the stored name must be a plain name with the given
  // extension of the engine and, for the index and BLOB files, of the table whose data file the
  // section restores (letter case ignored); anything else refuses the backup.
  std::string CheckedFileName(const std::string& stored_name, const std::string& table_base,
                              const std::string& extension) const {
    const std::string base = TableNameOfFile(stored_name, extension);
    if (!IsPlainFileName(stored_name) || !IsPlainFileName(base) ||
        (!table_base.empty() && CompareIgnoreCase(base, table_base) != 0)) {
      RaiseInvalidBackup();
    }
    return (table_base.empty() ? base : table_base) + extension;
  }

  void RestoreTable(const std::string& table_name, const TBackupFileEntry& data) {
    directory_.ReportLog("Starting restore of table " + table_name);
    // The files keep the stored table name's letter case: it is the one the files had.
    const std::string data_name = CheckedFileName(data.FileName, {}, engine_.DataExtension);
    const std::string base = TableNameOfFile(data_name, engine_.DataExtension);
    // A state of this directory would keep serving its cached buffers over the new files. The
    // requested name matched the stored one ignoring case, but a folder tells its tables apart
    // by case: the state to look for is the one of the files the restore writes.
    if (directory_.FindTable(base) != nullptr) {
      engine_.RaiseError(LEDRA_OSEACCES,
                         {.DatabaseName = directory_.GetPath(), .TableName = base});
    }
    TRestoredFiles& files = *restored_.emplace_back(
        std::make_unique<TRestoredFiles>(engine_, directory_.IsMemory(), table_name));
    RestoreFile(files, table_name, data, data_name, "data");
    const TBackupFileEntry index = ReadEntry(false);
    RestoreFile(files, table_name, index,
                CheckedFileName(index.FileName, base, engine_.IndexExtension), "indexes");
    if (data.BlobFieldCount > 0) {
      const TBackupFileEntry blobs = ReadEntry(false);
      RestoreFile(files, table_name, blobs,
                  CheckedFileName(blobs.FileName, base, engine_.BlobExtension), "BLOBs");
    } else {
      files.AddStale(directory_.Path() + base + engine_.BlobExtension);
    }
  }

  void RestoreFile(TRestoredFiles& files, const std::string& table_name,
                   const TBackupFileEntry& entry, const std::string& file_name,
                   const char* step) {
    const std::string final_name = directory_.Path() + file_name;
    TEngineFile target(engine_);
    target.FileName = files.Add(directory_.Path(), final_name);
    target.InMemory = directory_.IsMemory();
    target.CreateFile();
    directory_.ReportLog("Restoring table " + table_name + " (" + step + ") " +
                         std::to_string(entry.Size) + " bytes");
    TBackupCopyProgress progress(directory_, final_name);
    target.CopyFromFile(reader_.File(), entry.Size,
                        directory_.Session().GetProgressStepPercent(),
                        TBackupCopyProgress::Callback(), progress.UserData());
    target.Close();
  }

  TDataDirectory& directory_;
  TDataEngine& engine_;
  TBackupFileReader& reader_;
  const std::vector<std::string>& wanted_names_;
  std::vector<std::unique_ptr<TRestoredFiles>> restored_;  // read whole, not yet in place
};

}  // namespace

bool TDataDirectory::Restore(const std::string& backup_file_name,
                             const std::vector<std::string>& table_names,
                             bool progress_wanted, bool log_wanted) {
  last_maintenance_failure_ = nullptr;
  // The two flags only tell a server what to send back.
  if (IsRemote()) {
    return RemoteRestore(*this, backup_file_name, table_names, progress_wanted, log_wanted);
  }
  TDataEngine& engine = session_->DataEngine();
  const std::string path = GetPath();
  try {
    CommitBeforeMaintenance();
    ReportLog("Restore of database " + path + " started at " + BackupLogTime());
    TDirectoryRangeLock transactions(*locks_, TDirectoryRangeLock::Kind::kTransactions);
    TEngineFile backup(engine);
    backup.FileName = backup_file_name;
    backup.Exclusive = true;
    backup.ReadOnly = true;
    backup.Open();
    ReportLog("Backup file " + backup_file_name + " read");
    TDirectoryRangeLock writes(*locks_, TDirectoryRangeLock::Kind::kWrites);

    TBackupFileReader reader(backup);
    const TBackupHeader header =
        reader.ReadHeader(engine.SignatureDigest(), MD5DigestString(kDefaultEngineSignature));
    TSectionRestorer restorer(*this, reader, table_names);
    for (std::size_t section = 0; section < header.TableNames.size(); ++section) {
      restorer.RestoreNextSection();
    }
    // A backup ends with its last section: more bytes mean a damaged count or length.
    if (reader.Remaining() != 0) {
      engine.RaiseError(LEDRA_BADSIGNATURE, {.TableName = backup_file_name});
    }
    restorer.PutAllInPlace();
    writes.Release();
    backup.Close();
    transactions.Release();
    ReportLog("Restore of database " + path + " completed at " + BackupLogTime());
    return true;
  } catch (const std::exception& error) {
    last_maintenance_failure_ = std::current_exception();
    ReportLog("Error during restore of database " + path + " - " + error.what());
    return false;
  }
}

}  // namespace dbe
