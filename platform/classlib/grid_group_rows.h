// The rows a grouped grid shows: one header row per group of one grouping value, followed by
// the group's rows while it is open. Maps those shown rows to the grid's rows and back.
#pragma once

#include <vector>

#include "platform/classlib/grid_row_order.h"

namespace classlib {

class TGridGroupRows {
 public:
  struct TShown {
    int Group = -1;    // -1: not grouped
    int DataRow = -1;  // -1: the group's header row
  };

  // Each group's rows lie after the previous group's; folded[i] closes group i.
  void Set(const std::vector<TGridGroup>& groups, const std::vector<bool>& folded);
  int Count() const { return count_; }
  // Requires: 0 <= shown_row < Count().
  TShown At(int shown_row) const;
  // -1 for a row of a folded group.
  int ShownRowOf(int data_row) const;
  int HeaderRowOf(int group) const { return header_rows_[static_cast<std::size_t>(group)]; }

 private:
  std::vector<int> header_rows_;  // by group
  std::vector<int> first_rows_;   // the group's first data row, by group
  std::vector<bool> folded_;
  int count_ = 0;
};

}  // namespace classlib
