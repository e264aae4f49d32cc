// How a filtered view's key list in index order is gathered: from the records in view, read
// and sorted, or along the whole index, keeping the keys whose records are in view.
#pragma once

#include <cstdint>

namespace dbe {

// The records are read when they are at most threshold_percent of the table's slots, compared
// exactly: a view of 1.9 % is above a threshold of 1 %, and a threshold of 0 never reads them.
inline bool KeyListFromRecords(std::int64_t in_view, std::int64_t slots,
                               std::int64_t threshold_percent) {
  return in_view * 100 <= threshold_percent * slots;
}

}  // namespace dbe
