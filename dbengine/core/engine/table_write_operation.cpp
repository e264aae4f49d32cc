/*
 * Guards one table write: Begin picks the open files without a running operation and starts their
 * pre-images, Commit drops these, and the destructor either rolls back or ends the error holding
 * that Commit began.
 */
#include "dbengine/core/engine/table_write_operation.h"

#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

TTableWriteOperation::TTableWriteOperation(TDataTable& table) { Begin(table, true); }

TTableWriteOperation::TTableWriteOperation(TDataTable& table, TUndoneByTransaction) {
  // An exclusive cache flushes to make room, inside a transaction too.
  bool writes_before_commit = !table.InTransaction;
  const TBufferedFile* const files[] = {&table.DataFile(), &table.IndexFile(), &table.BlobFile()};
  for (const TBufferedFile* file : files) {
    if (file->Opened && file->Exclusive && !file->NoEvict) writes_before_commit = true;
  }
  Begin(table, writes_before_commit);
}

void TTableWriteOperation::Begin(TDataTable& table, bool keep_pre_images) {
  if (table.NoWriteRollback) return;
  TBufferedFile* const files[] = {&table.DataFile(), &table.IndexFile(), &table.BlobFile()};
  for (TBufferedFile* file : files) {
    // A file already keeping pre-images belongs to an outer operation. When that holds for all
    // files, count_ stays 0 and both Commit and the destructor do nothing.
    if (file->Opened && !file->KeepingPreImages()) files_[count_++] = file;
  }
  try {
    for (TBufferedFile* file : Files()) {
      if (keep_pre_images) {
        file->BeginPreImages();
      } else {
        file->BeginPreImagesKeepingNothing();
      }
    }
  } catch (...) {
    for (TBufferedFile* file : Files()) file->RollbackPreImages();  // nothing changed yet
    throw;
  }
}

TTableWriteOperation::~TTableWriteOperation() {
  for (TBufferedFile* file : Files()) {
    if (committed_) {
      file->ReleaseFlushForRoomErrors();
    } else {
      file->RollbackPreImages();
    }
  }
}

void TTableWriteOperation::Commit() {
  if (committed_) return;
  for (TBufferedFile* file : Files()) {
    file->CommitPreImages();
    file->HoldFlushForRoomErrors();
  }
  // Set last: if a call above throws, the destructor still takes the rollback path.
  committed_ = true;
}

}  // namespace dbe
