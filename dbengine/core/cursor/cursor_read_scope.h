// Holds a cursor's read (its begin-read and the matching release of the table's read lock) for
// one operation, however the operation ends.
#pragma once

#include "dbengine/core/cursor/data_cursor.h"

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

}  // namespace dbe
