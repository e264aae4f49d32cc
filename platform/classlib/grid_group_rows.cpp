/*
 * Converts between data rows and the rows a grouped grid shows, where each group has a header row.
 * Set lays the groups out into parallel arrays, which At and ShownRowOf search by bisection, so
 * the groups must come in rising FirstRow order.
 */
#include "platform/classlib/grid_group_rows.h"

#include <algorithm>

namespace classlib {

void TGridGroupRows::Set(const std::vector<TGridGroup>& groups, const std::vector<bool>& folded) {
  header_rows_.clear();
  first_rows_.clear();
  folded_.assign(groups.size(), false);
  count_ = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Groups beyond the end of the folded list start open.
    folded_[i] = i < folded.size() && folded[i];
    header_rows_.push_back(count_);
    first_rows_.push_back(groups[i].FirstRow);
    // Groups of 3 and 2 rows, the first folded, get headers at 0 and 1 and a count of 4.
    count_ += 1 + (folded_[i] ? 0 : groups[i].RowCount);
  }
}

TGridGroupRows::TShown TGridGroupRows::At(int shown_row) const {
  // The last group whose header row is at or before the row.
  const auto after = std::upper_bound(header_rows_.begin(), header_rows_.end(), shown_row);
  if (after == header_rows_.begin()) return {};
  const std::size_t group = static_cast<std::size_t>(after - header_rows_.begin() - 1);
  const int offset = shown_row - header_rows_[group];
  if (offset == 0) return {static_cast<int>(group), -1};
  return {static_cast<int>(group), first_rows_[group] + offset - 1};
}

int TGridGroupRows::ShownRowOf(int data_row) const {
  const auto after = std::upper_bound(first_rows_.begin(), first_rows_.end(), data_row);
  if (after == first_rows_.begin()) return -1;
  const std::size_t group = static_cast<std::size_t>(after - first_rows_.begin() - 1);
  if (folded_[group]) return -1;
  return header_rows_[group] + 1 + (data_row - first_rows_[group]);
}

}  // namespace classlib
