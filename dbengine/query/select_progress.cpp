/*
 * Turns the rows met on the driving table into percentages for the statement's progress callback.
 * Cancelled, asked for each row, calls Step when the driver's record changes; Finish adds the
 * closing 100.
 */
#include "dbengine/query/select_progress.h"

#include <algorithm>
#include <cmath>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/query/query_statement.h"

namespace dbe {

TSelectProgress::TSelectProgress(TQueryStatement& statement, TSourceTable& driver)
    : statement_(statement), driver_(driver), active_(static_cast<bool>(statement.QueryProgress)) {
  if (active_) step_percent_ = std::max(statement.Session().GetProgressStepPercent(), 1);
}

bool TSelectProgress::Step() {
  // At least 1, so an empty count cannot divide by zero.
  if (total_ < 0) total_ = std::max<std::int64_t>(driver_.FilteredRowCount(), 1);
  ++steps_;
  // Capped, since a driver's rows can be met more often than they were counted. With 300 rows and
  // a step of 10, row 28 rounds to 9 and stays silent, while row 29 rounds to 10 and is reported.
  const auto percent = static_cast<std::int32_t>(std::min<std::int64_t>(
      std::llround(static_cast<double>(steps_) / static_cast<double>(total_) * 100.0), 100));
  if (percent < reported_ + step_percent_) return false;
  reported_ = percent;
  cancelled_ = statement_.DoQueryProgress(percent);
  return cancelled_;
}

void TSelectProgress::Finish() {
  if (!active_ || cancelled_ || reported_ == 100) return;
  reported_ = 100;
  statement_.DoQueryProgress(100);  // the rows are complete: a cancel has nothing to stop
}

}  // namespace dbe
