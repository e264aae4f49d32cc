// One write on a table as a whole: from its start until Commit, the table's data, index and
// BLOB files keep the pre-images of every buffer the write gets and of their header fields; a
// write that ends without Commit (an operating-system error, a full disk, any exception) puts
// them all back, in the cache and on disk, so the table is exactly as before it. Changes the
// caches held before (an exclusive cursor's unflushed writes) are kept.
// From Commit until the operation ends, a refused flush to make room in its files' caches
// raises nothing (what it could not write stays queued, and the cache grows): what the caller
// does after its commit cannot fail with a refused write, which would report as failed a change
// that stands.
// An operation started while another runs on the table joins it: the outer one decides. On a
// table marked NoWriteRollback it keeps nothing and puts nothing back.
// Requires: the caller holds the table's write lock (or has it exclusively) throughout.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace dbe {

class TBufferedFile;
class TDataTable;

class TTableWriteOperation {
 public:
  explicit TTableWriteOperation(TDataTable& table);
  // For an operation whose failure always ends in the rollback of the table's transaction
  // (a statement's own transaction): that rollback drops the caches and rereads the headers,
  // and the files hold nothing written since the transaction's last commit, so where no file of
  // the table is an exclusive cache (which flushes to make room) the files keep no pre-images
  // and a rollback of the operation puts nothing back. Otherwise as the plain one.
  // Requires: the table is in a transaction, rolled back whenever this operation is.
  struct TUndoneByTransaction {};
  TTableWriteOperation(TDataTable& table, TUndoneByTransaction);
  // Rolls back unless committed; never throws.
  ~TTableWriteOperation();
  TTableWriteOperation(const TTableWriteOperation&) = delete;
  TTableWriteOperation& operator=(const TTableWriteOperation&) = delete;

  // The write succeeded: the pre-images are dropped. Nothing when committed already.
  void Commit();

 private:
  std::span<TBufferedFile* const> Files() const { return {files_.data(), count_}; }
  void Begin(TDataTable& table, bool keep_pre_images);

  // Those this operation keeps pre-images for (of the data, index and BLOB files): a row write
  // allocates nothing for the list.
  std::array<TBufferedFile*, 3> files_{};
  std::size_t count_ = 0;
  bool committed_ = false;
};

}  // namespace dbe
