// TStepProgress: a long cursor operation's percentage reports, passed to the cursor's progress
// callback only when the share done has grown by the session's progress step since the last
// report, and once more at 100 at the end.
#pragma once

#include <cstdint>

namespace dbe {

class TDataCursor;

class TStepProgress {
 public:
  explicit TStepProgress(const TDataCursor& cursor);

  // done / total x 100, rounded; a total of 0 or less counts as all done.
  void Advance(std::int64_t done, std::int64_t total);
  // 100, unless that was the last report.
  void Finish();

 private:
  const TDataCursor& cursor_;
  std::int32_t step_;
  std::int32_t last_ = 0;
};

}  // namespace dbe
