#include "dbengine/core/engine/data_directory.h"

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/engine/data_directory_locks.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/files/engine_paths.h"

namespace dbe {

TDataDirectory::TDataDirectory(TDataSession& session, std::string path, const std::string& name)
    : session_(&session), name_(name.substr(0, kMaxNameLength)), path_(std::move(path)) {
  if (session_->IsRemote()) return;
  locks_ = std::make_unique<TDataDirectoryLocks>(*this);
  locks_->Open();
  ReadOnly = locks_->NoLocking;
}

TDataDirectory::~TDataDirectory() = default;

std::string TDataDirectory::GetPath() const {
  if (session_->IsRemote() || session_->IsServerSession()) return name_;
  return RemoveTrailingBackslash(path_);
}

void TDataDirectory::GetTableNames(std::vector<std::string>& list) const {
  list.clear();
  TDataEngine& engine = session_->DataEngine();
  engine.ListFiles(IsMemory(), path_ + "*" + engine.DataExtension, list, false, false);
}

bool TDataDirectory::IsMemory() const { return CompareIgnoreCase(name_, "Memory") == 0; }

}  // namespace dbe
