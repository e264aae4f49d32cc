/*
 * Scales work done to whole percentages; Report and Finish share last_percent_, so 100 is not sent
 * twice.
 */
#include "dbengine/core/cursor/cursor_progress.h"

#include <algorithm>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_session.h"

namespace dbe {

// At least 1: with a step of 0 Report would repeat an unchanged percentage.
TCursorProgress::TCursorProgress(const TDataCursor& cursor, std::int64_t total)
    : cursor_(cursor),
      total_(total),
      step_percent_(std::max(1, cursor.GetProgressStep())) {}

void TCursorProgress::Report(std::int64_t done) {
  if (total_ <= 0) return;
  const auto percent =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(done * 100 / total_, 0, 100));
  if (percent - last_percent_ < step_percent_) return;
  last_percent_ = percent;
  cursor_.DoProgress(percent);
}

void TCursorProgress::Finish() {
  if (last_percent_ == 100) return;
  // With a step of 30 Report can stop at 90, since 100 is only 10 more.
  last_percent_ = 100;
  cursor_.DoProgress(100);
}

}  // namespace dbe
