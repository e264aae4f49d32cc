#include "dbengine/core/files/held_marks.h"

namespace dbe {

std::size_t THeldMarks::Cover(std::int32_t number) {
  const std::size_t at = IndexOf(number);
  const std::size_t first = at / kStep * kStep;
  if (set_ == 0) {
    // No mark to keep: the window moves, its bytes all zero already.
    if (marks_.capacity() > kKeptMarks) marks_ = std::vector<std::uint8_t>(kStep);
    if (marks_.empty()) marks_.resize(kStep);
    base_ = first;
    return at - base_;
  }
  const std::size_t end = base_ + marks_.size();
  if (first < base_) {
    marks_.insert(marks_.begin(), base_ - first, std::uint8_t{0});
    base_ = first;
  } else if (at >= end) {
    marks_.resize((at - base_) / kStep * kStep + kStep);
  }
  return at - base_;
}

}  // namespace dbe
