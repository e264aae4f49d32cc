/*
 * Sets up a session, a directory opened through it and a cursor on that directory, and takes them
 * down in reverse order.
 */
#include "dbengine/core/cursor/linked_result.h"

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"

namespace dbe {

void TLinkedResult::TSessionRelease::operator()(TDataSession* session) const {
  Engine->FreeSession(session);
}

TLinkedResult::TLinkedResult(TDataEngine& engine, const std::string& database_name,
                             const std::string& path)
    : session_(engine.CreateSession(), TSessionRelease{&engine}) {
  directory_ = session_->OpenDirectory(database_name, path, 0, false, false);
  // A throwing constructor never reaches the destructor, so the directory is closed here;
  // session_, already constructed, is then freed by its deleter.
  try {
    cursor_ = std::make_unique<TDataCursor>(*directory_);
  } catch (...) {
    session_->CloseDirectory(directory_, false);
    throw;
  }
}

TLinkedResult::~TLinkedResult() {
  cursor_.reset();  // closes its table before the directory goes
  session_->CloseDirectory(directory_, false);
}

}  // namespace dbe
