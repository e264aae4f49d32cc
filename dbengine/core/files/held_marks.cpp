#include "dbengine/core/files/held_marks.h"

namespace dbe {

// The caller has cleared every mark it set (its log is empty): no scan of the window to
// confirm it, which in a debug build cost more than all the marking.
void THeldMarks::AllCleared() { movable_ = true; }

std::size_t THeldMarks::Cover(std::int32_t number) {
  const std::size_t at = IndexOf(number);
  const std::size_t first = at / kStep * kStep;
  if (movable_) {
    movable_ = false;
    // No mark to keep: the window moves, its bytes all zero already.
    if (marks_.capacity() > kKeptMarks) marks_ = std::vector<std::uint8_t>(kStep);
    if (marks_.empty()) marks_.resize(kStep);
    base_ = first;
    return at - base_;
  }
  if (marks_.empty()) {
    marks_.resize(kStep);
    base_ = first;
  } else if (first < base_) {
    marks_.insert(marks_.begin(), base_ - first, std::uint8_t{0});
    base_ = first;
  } else if (at >= base_ + marks_.size()) {
    marks_.resize((at - base_) / kStep * kStep + kStep);
  }
  return at - base_;
}

}  // namespace dbe
