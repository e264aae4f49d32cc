// One open database of a session: a folder on disk, the in-memory database "Memory", or a
// database on a server for a remote session. The session counts its open calls in UseCount and
// frees the directory at the last close.
// Used from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/core/base/safe_object.h"

namespace dbe {

class TDataDirectoryLocks;
class TDataSession;

class TDataDirectory : public TSafeObject {
 public:
  // Names are cut to this many characters.
  static constexpr std::int32_t kMaxNameLength = 60;

  // path: the folder with its trailing delimiter, as the session passes it; empty for a
  // server-side directory of a remote session.
  TDataDirectory(TDataSession& session, std::string path, const std::string& name);
  ~TDataDirectory() override;

  TDataSession& Session() const { return *session_; }
  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }
  // The name for a remote or server-side session; else Path without its trailing delimiter.
  std::string GetPath() const;
  // Name is "Memory", in any letter case.
  bool IsMemory() const;
  // The names of the tables present (their data files), without extension or folder.
  void GetTableNames(std::vector<std::string>& list) const;
  // The lock file of a local session's directory; nullptr for a remote one.
  TDataDirectoryLocks* Locks() const { return locks_.get(); }

  // The directory's handle on the server (remote sessions).
  std::uint32_t RemoteHandle = 0;
  // Tables can be read but not created, renamed or deleted: locking is impossible (the lock
  // file could not be created or opened, or is read-only).
  bool ReadOnly = false;
  // Table files stay open after their last cursor closes (the session's open option byte).
  bool KeepTablesOpen = false;
  // References from the session's open calls.
  std::int16_t UseCount = 0;
  // A transaction is active; LimitedTransaction: it covers only listed tables.
  bool InTransaction = false;
  bool LimitedTransaction = false;

 private:
  TDataSession* session_;
  std::string name_;
  std::string path_;
  std::unique_ptr<TDataDirectoryLocks> locks_;
};

}  // namespace dbe
