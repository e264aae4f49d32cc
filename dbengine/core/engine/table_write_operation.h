// One write on a table as a whole: from its start until Commit, the table's data, index and
// BLOB files keep the pre-images of every buffer the write gets and of their header fields; a
// write that ends without Commit (an operating-system error, a full disk, any exception) puts
// them all back, in the cache and on disk, so the table is exactly as before it. Changes the
// caches held before (an exclusive cursor's unflushed writes) are kept.
// An operation started while another runs on the table joins it: the outer one decides.
// Requires: the caller holds the table's write lock (or has it exclusively) throughout.
#pragma once

#include <vector>

namespace dbe {

class TBufferedFile;
class TDataTable;

class TTableWriteOperation {
 public:
  explicit TTableWriteOperation(TDataTable& table);
  // Rolls back unless committed; never throws.
  ~TTableWriteOperation();
  TTableWriteOperation(const TTableWriteOperation&) = delete;
  TTableWriteOperation& operator=(const TTableWriteOperation&) = delete;

  // The write succeeded: the pre-images are dropped.
  void Commit();

 private:
  std::vector<TBufferedFile*> files_;  // those this operation keeps pre-images for
};

}  // namespace dbe
