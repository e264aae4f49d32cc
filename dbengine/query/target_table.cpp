#include "dbengine/query/target_table.h"

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/query/data_query.h"

namespace dbe {

TTargetTable::TTargetTable(TDataQuery& query, const std::string& name) : names_(query) {
  names_.SetTableName(name);
  cursor_ = std::make_unique<TDataCursor>(names_.OpenDirectory(query.RightKind()));
  cursor_->SetTableName(names_.TableName);
}

TTargetTable::~TTargetTable() {
  try {
    cursor_->CloseCursor();
  } catch (...) {
    // The statement's own error (if any) is the one that counts.
  }
  cursor_.reset();
}

bool TTargetTable::Exists() { return Directory().TableExists(names_.TableName, false, false); }

void TTargetTable::Open(bool exclusive) {
  cursor_->CloseCursor();
  cursor_->Exclusive = exclusive;
  cursor_->OpenCursor();
}

void TTargetTable::Close() { cursor_->CloseCursor(); }

TTargetCloser::~TTargetCloser() {
  try {
    target_.Close();
  } catch (...) {
    // Closing after a failure must not hide the failure.
  }
}

}  // namespace dbe
