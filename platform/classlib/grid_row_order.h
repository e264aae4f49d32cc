// The rows a grid view shows of its dataset when it filters, sorts or groups: record numbers
// (1-based) of the records its own filter lets through, by the grouping field, then the sort
// field, ties in the dataset's order, with the runs of one grouping value. Numbers, dates and
// flags compare by value, texts by their upper-case bytes, and an empty value comes before
// every other one.
// Requires: the dataset is open and browsing; the caller puts it back where it stood.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/data_set.h"

namespace classlib {

class TGridFilter;

// An order the owner of the grid fixes by one whole-number field: the records whose value is
// listed come in the list's order, the others after them in the dataset's order.
struct TGridRanking {
  std::string Field;  // empty: none
  std::vector<std::int64_t> Values;
  bool operator==(const TGridRanking&) const = default;
};

struct TGridOrder {
  std::string GroupField;  // empty: not grouped
  std::string SortField;   // empty: only grouped
  bool SortDescending = false;
  // Orders the records that the grouping and the sort leave tied; none when null.
  const TGridRanking* Ranking = nullptr;
};

// The rows of one grouping value: the value's text (of its first row) and where its rows lie.
struct TGridGroup {
  std::string Text;
  int FirstRow = 0;
  int RowCount = 0;
  bool operator==(const TGridGroup&) const = default;
};

struct TGridRows {
  // False: the dataset's own order and every record it lists; the rest is empty.
  bool Ordered = false;
  std::vector<int> Records;
  std::vector<TGridGroup> Groups;  // empty unless grouped by a field of the dataset
  int Walked = 0;                  // records read, passed or not
};

// Ordered when a filter is given or a field of the dataset is named; the filter is bound here.
TGridRows GridRows(TDataSet& data_set, const TGridOrder& order, TGridFilter* filter);

// The distinct texts of a field over the dataset's records (letter case ignored, the first
// spelling kept), in the grid's order of values, at most `limit` of them; blanks left out.
std::vector<std::string> GridFieldValues(TDataSet& data_set, const std::string& field,
                                         std::size_t limit);

}  // namespace classlib
