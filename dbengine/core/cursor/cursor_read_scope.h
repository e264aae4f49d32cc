// Holds a cursor's read (its begin-read and the matching release of the table's read lock) for
// one operation, a read on the caches alone, and a batch of reads for a caller's loop, however
// each ends.
#pragma once

#include <memory>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"

namespace dbe {

class TReadScope {
 public:
  explicit TReadScope(TDataCursor& cursor) : cursor_(cursor) { cursor_.BeginRead(); }
  ~TReadScope() {
    try {
      cursor_.ReadUnlockTable();
    } catch (...) {
      // Releasing a held read lock cannot fail in a way a caller could act on.
    }
  }
  TReadScope(const TReadScope&) = delete;
  TReadScope& operator=(const TReadScope&) = delete;

 private:
  TDataCursor& cursor_;
};

// A read on the table's caches alone while they are current (TDataCursor::BeginCachedRead),
// ended however it ends. Current() false: the read must be made under a TReadScope instead.
class TCachedReadScope {
 public:
  explicit TCachedReadScope(TDataCursor& cursor)
      : cursor_(cursor), current_(cursor.BeginCachedRead()) {}
  ~TCachedReadScope() {
    if (current_) cursor_.EndCachedRead();
  }
  TCachedReadScope(const TCachedReadScope&) = delete;
  TCachedReadScope& operator=(const TCachedReadScope&) = delete;
  bool Current() const { return current_; }

 private:
  TDataCursor& cursor_;
  bool current_;
};

// Runs read on the table's caches alone while they are current, else under a TReadScope; should
// a file read find the caches outdated midway, read runs again under the lock, so it must leave
// nothing behind that a second run from its start would not put right.
template <class TRead>
decltype(auto) ReadOnCachesFirst(TDataCursor& cursor, TRead&& read) {
  try {
    const TCachedReadScope cached(cursor);
    if (cached.Current()) return read();
  } catch (const TCachesOutdated&) {
    // Made again below under the lock, whose refresh brings in the change.
  }
  const TReadScope locked(cursor);
  return read();
}

// Reads of the cursor in this scope form one batch (TDataCursor::BeginReadBatch).
class TReadBatch {
 public:
  explicit TReadBatch(TDataCursor& cursor) : cursor_(cursor) { cursor_.BeginReadBatch(); }
  ~TReadBatch() {
    try {
      cursor_.EndReadBatch();
    } catch (...) {
      // As above: giving up a held read lock leaves the caller nothing to act on.
    }
  }
  TReadBatch(const TReadBatch&) = delete;
  TReadBatch& operator=(const TReadBatch&) = delete;

 private:
  TDataCursor& cursor_;
};

// One batch of reads for each of several cursors, such as the tables one statement reads.
class TReadBatches {
 public:
  void Add(TDataCursor& cursor) { batches_.push_back(std::make_unique<TReadBatch>(cursor)); }

 private:
  std::vector<std::unique_ptr<TReadBatch>> batches_;
};

}  // namespace dbe
