// TReadScope: the cursor's read for one operation: the table's read lock (and a refresh when
// other writers changed the table), released however the scope ends.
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
