// The percentage reports of a cursor's long operations: a value is passed on only when it has
// grown by at least the session's progress step since the last report, and 100 once at the end.
#pragma once

#include <cstdint>

namespace dbe {

class TDataCursor;

class TCursorProgress {
 public:
  // total: the units the operation walks (0: nothing but the final 100).
  TCursorProgress(const TDataCursor& cursor, std::int64_t total);

  // done of the total units are behind.
  void Report(std::int64_t done);
  // 100, unless that was the last value reported.
  void Finish();

 private:
  const TDataCursor& cursor_;
  std::int64_t total_;
  std::int32_t step_percent_;
  std::int32_t last_percent_ = 0;
};

}  // namespace dbe
