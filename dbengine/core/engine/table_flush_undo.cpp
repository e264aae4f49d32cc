/*
 * Collects the table's open files that no outer flush already guards and has each keep the bytes
 * its writes replace. Keep drops that record; otherwise the destructor writes it back, in reverse
 * order.
 */
#include "dbengine/core/engine/table_flush_undo.h"

#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

TTableFlushUndo::TTableFlushUndo(TDataTable& table) {
  TBufferedFile* const files[] = {&table.DataFile(), &table.IndexFile(), &table.BlobFile()};
  try {
    for (TBufferedFile* file : files) {
      if (!file->Opened || file->KeepingWriteUndo()) continue;
      // Listed before the call that may throw, so the handler covers this file too.
      files_.push_back(file);
      file->BeginWriteUndo();
    }
  } catch (...) {
    for (TBufferedFile* file : files_) file->DropWriteUndo();  // nothing written yet
    throw;
  }
}

TTableFlushUndo::~TTableFlushUndo() {
  // The data file last: its header is the one other sessions watch.
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) (*it)->UndoWrites();
}

void TTableFlushUndo::Keep() {
  for (TBufferedFile* file : files_) file->DropWriteUndo();
  // The emptied list leaves the destructor nothing to undo.
  files_.clear();
}

}  // namespace dbe
