#include "dbengine/core/engine/table_write_operation.h"

#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

TTableWriteOperation::TTableWriteOperation(TDataTable& table) {
  if (table.NoWriteRollback) return;
  TBufferedFile* const files[] = {&table.DataFile(), &table.IndexFile(), &table.BlobFile()};
  for (TBufferedFile* file : files) {
    if (file->Opened && !file->KeepingPreImages()) files_[count_++] = file;
  }
  try {
    for (TBufferedFile* file : Files()) file->BeginPreImages();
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
  committed_ = true;
}

}  // namespace dbe
