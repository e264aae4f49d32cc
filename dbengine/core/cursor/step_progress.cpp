/*
 * Turns done and total counts into rising percentages for the cursor's DoProgress, with Advance
 * called during the work and Finish after it.
 */
#include "dbengine/core/cursor/step_progress.h"

#include <algorithm>
#include <cmath>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_session.h"

namespace dbe {

// At least 1, so the same percentage is never reported twice by Advance.
TStepProgress::TStepProgress(const TDataCursor& cursor)
    : cursor_(cursor), step_(std::max(1, cursor.GetSession().GetProgressStepPercent())) {}

void TStepProgress::Advance(std::int64_t done, std::int64_t total) {
  const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
  const auto percent = static_cast<std::int32_t>(std::clamp(std::round(share * 100.0), 0.0, 100.0));
  // With a step of 5, 4 is silent, 7 is reported, and the next report waits for 12.
  if (percent < last_ + step_) return;
  last_ = percent;
  cursor_.DoProgress(percent);
}

void TStepProgress::Finish() {
  if (last_ == 100) return;
  last_ = 100;
  cursor_.DoProgress(100);
}

}  // namespace dbe
