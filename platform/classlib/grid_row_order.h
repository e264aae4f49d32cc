// The order a grid view shows its dataset's records in when it sorts or groups: record numbers
// (1-based) by the grouping field, then the sort field, ties in the dataset's order. Numbers,
// dates and flags compare by value, texts by their upper-case bytes, and an empty value comes
// before every other one.
// Requires: the dataset is open and browsing; the caller puts it back where it stood.
#pragma once

#include <string>
#include <vector>

#include "platform/classlib/data_set.h"

namespace classlib {

struct TGridOrder {
  std::string GroupField;  // empty: not grouped
  std::string SortField;   // empty: only grouped
  bool SortDescending = false;
};

// Empty when neither field names a field of the dataset: the dataset's own order holds.
std::vector<int> GridRecordOrder(TDataSet& data_set, const TGridOrder& order);

}  // namespace classlib
