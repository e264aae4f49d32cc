// The clip database while the program runs: the embedded engine started with the program's
// lock-file name and file extensions, one session whose private folder is the one start-up
// chose, and the configuration folder's "Database" folder opened under the name "Quillvane".
// TMainForm::DatabaseInitialize opens it and TMainForm::DatabaseShutdown closes it (both in
// clip_database.cpp). Creating and upgrading the clip and group tables comes with the clip
// store. GUI thread only.
#pragma once

#include <memory>
#include <string>

namespace dbe {
class TDataDirectory;
class TDataSession;
class TEngineInstance;
}  // namespace dbe

namespace clipstore {

inline constexpr char kDatabaseName[] = "Quillvane";
inline constexpr char kLockFileName[] = "KPUVcixmkwqAgbpIwul.keg";

class ClipDatabase {
 public:
  // database_folder without a trailing delimiter. Throws the engine's error when the engine
  // cannot start or the folder cannot be opened; nothing stays open then.
  ClipDatabase(const std::string& database_folder, const std::string& private_dir);
  // Closes the folder and the session and stops the engine (releasing its lock file).
  ~ClipDatabase();
  ClipDatabase(const ClipDatabase&) = delete;
  ClipDatabase& operator=(const ClipDatabase&) = delete;

  dbe::TDataDirectory& Directory() const { return *directory_; }
  // Writes the clip table's buffered changes to disk when the table is open.
  void FlushClipTable();

 private:
  std::unique_ptr<dbe::TEngineInstance> engine_;
  dbe::TDataSession* session_ = nullptr;      // owned by the engine
  dbe::TDataDirectory* directory_ = nullptr;  // owned by the session
};

}  // namespace clipstore
