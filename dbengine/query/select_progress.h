// Progress of a SELECT's row generation, as the statement's QueryProgress sees it: the share of
// the driving table's rows met so far, reported each time it grows by the session's progress
// step. Without a QueryProgress callback a row costs one test.
#pragma once

#include <cstdint>
#include <cstring>

#include "dbengine/core/format/record_prefix.h"
#include "dbengine/query/source_table.h"

namespace dbe {

class TQueryStatement;

class TSelectProgress {
 public:
  TSelectProgress(TQueryStatement& statement, TSourceTable& driver);

  // The current source rows are about to be taken; true once the callback cancelled (then
  // every later call is true too, and Finish reports nothing).
  bool Cancelled() {
    if (!active_ || cancelled_) return cancelled_;
    std::int32_t id = 0;
    if (driver_.RecordBuffer.size() >= kRecordIDAt + sizeof id) {
      std::memcpy(&id, driver_.RecordBuffer.data() + kRecordIDAt, sizeof id);
    }
    if (id == last_id_ && steps_ > 0) return false;
    last_id_ = id;
    return Step();
  }
  // The rows are complete: 100 when it was not reported yet.
  void Finish();
  bool WasCancelled() const { return cancelled_; }
  // A QueryProgress callback listens.
  bool Reports() const { return active_; }

 private:
  bool Step();

  TQueryStatement& statement_;
  TSourceTable& driver_;
  bool active_ = false;
  bool cancelled_ = false;
  std::int32_t last_id_ = 0;
  std::int64_t steps_ = 0;
  std::int64_t total_ = -1;  // the driver's rows, counted at the first row
  std::int32_t step_percent_ = 100;
  std::int32_t reported_ = 0;
};

}  // namespace dbe
