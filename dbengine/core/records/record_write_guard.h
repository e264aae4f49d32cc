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
  // How the current record comes back when the write fails.
  enum class TPutBack {
    kCopyNow,       // copied into saved_record here
    kSavedAlready,  // saved_record holds it already: the caller copied it
    kNone,          // left as the failed write leaves it: the cursor reads its record again
                    // anyway (one whose read a move put off)
  };
  TRecordWriteGuard(TDataTable& table, std::vector<std::uint8_t>& current_record,
                    std::vector<std::uint8_t>& saved_record,
                    TPutBack put_back = TPutBack::kCopyNow)
      : operation_(table),
        current_record_(current_record),
        saved_record_(saved_record),
        put_back_(put_back != TPutBack::kNone) {
    if (put_back == TPutBack::kCopyNow) {
      saved_record_.assign(current_record_.begin(), current_record_.end());
    }
  }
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
