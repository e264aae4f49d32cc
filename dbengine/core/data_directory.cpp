/*
 * Gives a database directory its name and path. Sessions that are remote or on the server see the
 * name in place of the path.
 */
#include "dbengine/core/data_directory.h"

#include "dbengine/core/data_session.h"
#include "dbengine/core/engine_paths.h"
#include "dbengine/core/locale_text.h"

namespace dbe {

// Only a pointer to the session is kept, so it must outlive the directory.
TDataDirectory::TDataDirectory(TDataSession& session, std::string path, const std::string& name)
    : session_(&session), name_(name.substr(0, kMaxNameLength)), path_(std::move(path)) {}

TDataDirectory::~TDataDirectory() = default;

std::string TDataDirectory::GetPath() const {
  if (session_->IsRemote() || session_->IsServerSession()) return name_;
  return RemoveTrailingBackslash(path_);
}

bool TDataDirectory::IsMemory() const { return CompareIgnoreCase(name_, "Memory") == 0; }

}  // namespace dbe
