// Moves in natural order over the sorted record numbers in view.
#include "dbengine/core/btree/natural_navigator.h"

#include <algorithm>

namespace dbe {

// Takes the vector over without sorting or checking it, although LowerBound's binary search relies
// on rising order. The current record and both flags keep their old values.
void TNaturalNavigator::SetVisibleRecords(std::vector<std::int32_t> records) {
  records_ = std::move(records);
}

std::size_t TNaturalNavigator::LowerBound(std::int32_t record) const {
  return static_cast<std::size_t>(std::lower_bound(records_.begin(), records_.end(), record) -
                                  records_.begin());
}

void TNaturalNavigator::SetToNothing() {
  record_ = 0;
  bof_ = true;
  eof_ = true;
}

bool TNaturalNavigator::MoveToFirst() { return StandAtEnd(false); }

bool TNaturalNavigator::MoveToLast() { return StandAtEnd(true); }

bool TNaturalNavigator::StandAtEnd(bool last) {
  if (records_.empty()) {
    SetToNothing();
    return false;
  }
  record_ = last ? records_.back() : records_.front();
  bof_ = false;
  eof_ = false;
  return true;
}

void TNaturalNavigator::MoveBy(std::int32_t n) {
  if (records_.empty()) {
    SetToNothing();
    return;
  }
  if (n == 0) return;
  // The current record may have left the view; the next one in view then counts as step 1.
  const std::size_t at = LowerBound(record_);
  const bool present = at < records_.size() && records_[at] == record_;
  std::int64_t target = 0;
  if (n > 0) {
    // With 2, 5, 9 in view and 5 current, at is 1 and n = 1 gives index 2, record 9. Once 5 has
    // left the view, at is still 1 but already names 9, so one step is taken off and the result is
    // again record 9.
    target = static_cast<std::int64_t>(at) + n - (present ? 0 : 1);
  } else {
    // Backwards needs no correction: at - 1 is the prior record whether or not the current one is
    // in view.
    target = static_cast<std::int64_t>(at) + n;
  }
  if (target >= static_cast<std::int64_t>(records_.size())) {
    // A current record is kept here even if it has left the view; only a position on no record
    // takes the last one.
    if (!HasCurrent()) record_ = records_.back();
    eof_ = true;
    bof_ = false;
    return;
  }
  if (target < 0) {
    if (!HasCurrent()) record_ = records_.front();
    bof_ = true;
    eof_ = false;
    return;
  }
  record_ = records_[static_cast<std::size_t>(target)];
  bof_ = false;
  eof_ = false;
}

void TNaturalNavigator::MoveToNumber(std::int32_t n) {
  if (records_.empty()) {
    SetToNothing();
  } else if (n < 1) {
    MoveToFirst();
    // Set after the move, because StandAtEnd clears both flags.
    bof_ = true;
  } else if (n > VisibleCount()) {
    MoveToLast();
    eof_ = true;
  } else {
    record_ = records_[static_cast<std::size_t>(n - 1)];
    bof_ = false;
    eof_ = false;
  }
}

bool TNaturalNavigator::Seek(std::int32_t record) {
  if (records_.empty()) {
    SetToNothing();
    return false;
  }
  const std::size_t at = LowerBound(record);
  record_ = at < records_.size() ? records_[at] : records_.back();
  bof_ = false;
  eof_ = false;
  return record_ == record;
}

}  // namespace dbe
