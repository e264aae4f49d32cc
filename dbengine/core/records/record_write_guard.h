// A record write of the cursor as one step: unless it commits, the table is put back as it was
// before the write (TTableWriteOperation) and so is the cursor's current record, which the write
// replaces with the stored image before it flushes. The copy to put back goes into storage
// the caller keeps from one write to the next, so that a write allocates nothing for it;
// requires: no other guard uses that storage while this one stands.
#pragma once

#include <cstdint>
#include <vector>

#include "dbengine/core/engine/table_write_operation.h"

namespace dbe {

class TRecordWriteGuard {
 public:
  TRecordWriteGuard(TDataTable& table, std::vector<std::uint8_t>& current_record,
                    std::vector<std::uint8_t>& saved_record)
      : TRecordWriteGuard(table, current_record, saved_record, true) {}
  // Without put_back the current record is left as the failed write leaves it: for a cursor
  // that reads its record again anyway (one whose read a move put off).
  TRecordWriteGuard(TDataTable& table, std::vector<std::uint8_t>& current_record,
                    std::vector<std::uint8_t>& saved_record, bool put_back)
      : operation_(table),
        current_record_(current_record),
        saved_record_(saved_record),
        put_back_(put_back) {
    if (put_back_) saved_record_.assign(current_record_.begin(), current_record_.end());
  }
  // The same where saved_record holds the current record already (the caller copied it).
  struct TSavedAlready {};
  TRecordWriteGuard(TDataTable& table, std::vector<std::uint8_t>& current_record,
                    std::vector<std::uint8_t>& saved_record, TSavedAlready)
      : operation_(table), current_record_(current_record), saved_record_(saved_record) {}
  ~TRecordWriteGuard() {
    if (!committed_ && put_back_) current_record_.swap(saved_record_);
  }
  TRecordWriteGuard(const TRecordWriteGuard&) = delete;
  TRecordWriteGuard& operator=(const TRecordWriteGuard&) = delete;

  void Commit() {
    operation_.Commit();
    committed_ = true;
  }

 private:
  TTableWriteOperation operation_;
  std::vector<std::uint8_t>& current_record_;
  std::vector<std::uint8_t>& saved_record_;
  bool put_back_;
  bool committed_ = false;
};

}  // namespace dbe
