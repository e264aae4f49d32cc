// The table state's change detection, flushing and its part of a transaction. A flush that
// writes any header also writes the data header, so that the data file's change counter stands
// for the whole table; inside a transaction a flush writes nothing and only marks headers.
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/core/engine/table_flush_undo.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

bool TDataTable::RefreshHeaders() {
  if (!data_file_->Opened || !data_file_->HeaderChanged()) return false;
  data_file_->ClearBuffers();
  if (index_file_->Opened) {
    index_file_->ReadHeader();
    index_file_->ClearBuffers();
  }
  if (HasBlobFields() && blob_file_->Opened) {
    blob_file_->ReadHeader();
    blob_file_->ClearBuffers();
  }
  return true;
}

void TDataTable::FlushBuffers(bool trim, bool force_data_header, bool force_index_header,
                              bool force_blob_header, bool flush_to_disk) {
  if (ReadOnly) return;
  if (InTransaction) {
    MarkHeadersChanged(force_data_header, force_index_header, force_blob_header);
    return;
  }
  FlushFilesOutsideTransaction(trim, force_data_header, force_index_header, force_blob_header,
                               flush_to_disk);
}

void TDataTable::FlushFilesOutsideTransaction(bool trim, bool force_data_header,
                                              bool force_index_header, bool force_blob_header,
                                              bool flush_to_disk, TNextFlush next) {
  const bool to_disk = flush_to_disk || ForceBufferFlush();
  // The files are written one after the other: a failure on a later one undoes the earlier.
  TTableFlushUndo undo(*this);
  bool data_header_written = false;
  if (data_file_->Opened) {
    const bool wrote = data_file_->FlushBuffers(next);
    data_header_written = data_file_->WriteHeader(force_data_header || wrote);
    const bool definitions_written = data_file_->WriteFieldDescriptors();
    if ((wrote || data_header_written || definitions_written) && to_disk) data_file_->FlushOS();
  }
  bool other_header_written = false;
  if (index_file_->Opened) {
    const bool wrote = index_file_->FlushBuffers(next);
    const bool header_written = index_file_->WriteHeader(force_index_header || wrote);
    const bool definitions_written = index_file_->WriteIndexDescriptors(false);
    if ((wrote || header_written || definitions_written) && to_disk) index_file_->FlushOS();
    other_header_written = header_written;
  }
  if (HasBlobFields() && blob_file_->Opened) {
    const bool wrote = blob_file_->FlushBuffers(next);
    const bool header_written = blob_file_->WriteHeader(force_blob_header || wrote);
    if ((wrote || header_written) && to_disk) blob_file_->FlushOS();
    other_header_written = other_header_written || header_written;
  }
  if (!data_header_written && other_header_written && data_file_->Opened) {
    data_file_->WriteHeader(true);
    if (to_disk) data_file_->FlushOS();
  }
  undo.Keep();
  // Only now: an undo needs the written buffers in the caches to queue them again.
  if (!trim) return;
  if (data_file_->Opened) data_file_->TrimBuffers();
  if (index_file_->Opened) index_file_->TrimBuffers();
  if (HasBlobFields() && blob_file_->Opened) blob_file_->TrimBuffers();
}

void TDataTable::MarkHeadersChanged(bool data, bool index, bool blob) {
  if (data && data_file_->Opened) data_file_->MarkHeaderChanged();
  if (index && index_file_->Opened) index_file_->MarkHeaderChanged();
  if (blob && HasBlobFields() && blob_file_->Opened) blob_file_->MarkHeaderChanged();
}

void TDataTable::DiscardBuffers(bool trim, bool reread_headers, bool reread_index_definitions) {
  const bool has_blob_fields = HasBlobFields();
  if (data_file_->Opened) {
    data_file_->ClearBuffers();
    if (trim) data_file_->TrimBuffers();
    if (reread_headers) data_file_->ReadHeader();
  }
  if (index_file_->Opened) {
    index_file_->ClearBuffers();
    if (trim) index_file_->TrimBuffers();
    if (reread_headers) index_file_->ReadHeader();
    if (reread_index_definitions) index_file_->ReadIndexDescriptors();
  }
  if (has_blob_fields && blob_file_->Opened) {
    blob_file_->ClearBuffers();
    if (trim) blob_file_->TrimBuffers();
    if (reread_headers) blob_file_->ReadHeader();
  }
}

void TDataTable::FlushOSBuffers() {
  if (ReadOnly || ForceBufferFlush()) return;
  if (data_file_->Opened) data_file_->FlushOS();
  if (index_file_->Opened) index_file_->FlushOS();
  if (HasBlobFields() && blob_file_->Opened) blob_file_->FlushOS();
}

void TDataTable::StartTransaction() {
  if (ReadOnly || InTransaction) return;
  if (!IsRemote()) {
    if (Exclusive) FlushBuffers(false, false, false, false, false);
    if (LimitedTransaction()) {
      if (TableLocks != nullptr && TableLocks->TransLock()) RefreshHeaders();
    } else {
      if (TableLocks != nullptr) TableLocks->Flags |= TDataTableLocks::kTransLocked;
      RefreshHeaders();
    }
  }
  InTransaction = true;
}

void TDataTable::CommitTransaction(bool flush_to_disk, bool end) {
  if (ReadOnly || !InTransaction) return;
  InTransaction = false;
  try {
    if (!IsRemote()) {
      const bool own_write_lock = LimitedTransaction() && TableLocks != nullptr &&
                                  (TableLocks->Flags & TDataTableLocks::kWriteLocked) == 0;
      if (own_write_lock) TableLocks->WriteLock(false);
      // The caches are trimmed at the end only for a table a cursor still holds: one no cursor
      // holds is closed with the transaction's end (the directory's CloseUnusedTables), and its
      // buffers with it, so that trimming them first would be work thrown away.
      const bool trim = end && OpenCount > 0;
      // Likewise no file keeps images of what it writes for a next flush that never comes.
      const TNextFlush next = end && OpenCount == 0 ? TNextFlush::kNone : TNextFlush::kMayFollow;
      try {
        FlushFilesOutsideTransaction(trim, false, false, false, flush_to_disk, next);
      } catch (...) {
        // The changes that could not be written stay queued in the caches; the transaction
        // byte stays held, so no other session sees a half-written table as committed.
        if (own_write_lock) TableLocks->WriteUnlock(false);
        throw;
      }
      if (own_write_lock) TableLocks->WriteUnlock(false);
      if (LimitedTransaction() && end && TableLocks != nullptr) TableLocks->TransUnlock();
    }
  } catch (...) {
    InTransaction = true;
    throw;
  }
  if (!end) InTransaction = true;
  UnlockAllRecords(true);
}

void TDataTable::RollbackTransaction() {
  if (ReadOnly || !InTransaction) return;
  CompleteDeferredRecordLoad();
  InTransaction = false;
  if (IsRemote()) return;
  DiscardBuffers(true, true, false);
  UnlockAllRecords(true);
  if (LimitedTransaction() && TableLocks != nullptr) TableLocks->TransUnlock();
}

}  // namespace dbe
