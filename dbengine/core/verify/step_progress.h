// One named step of a long run reported through the cursor's step-progress callback: a whole
// percentage, passed on only when it has grown by at least the session's progress step since the
// last report, and once more at 100 at the end.
#pragma once

#include <cstdint>
#include <string>

#include "dbengine/core/cursor/data_cursor.h"

namespace dbe {

class TStepProgress {
 public:
  TStepProgress(const TDataCursor& cursor, std::string text, std::int32_t step_percent)
      : cursor_(cursor), text_(std::move(text)), step_percent_(step_percent) {}

  // done of total, truncated to a whole percentage.
  void Report(std::int64_t done, std::int64_t total) {
    const auto percent = total <= 0 ? 100 : static_cast<std::int32_t>(done * 100 / total);
    if (percent - last_percent_ >= step_percent_) Send(percent);
  }
  // 100 unless that was the last report.
  void Finish() {
    if (last_percent_ != 100) Send(100);
  }

 private:
  void Send(std::int32_t percent) {
    cursor_.DoStepProgress(text_, percent);
    last_percent_ = percent;
  }

  const TDataCursor& cursor_;
  std::string text_;
  std::int32_t step_percent_;
  std::int32_t last_percent_ = 0;
};

}  // namespace dbe
