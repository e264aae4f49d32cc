// How the filter optimizer learns what a word search will select without running it: the
// full-text index answers from its keys. A cursor without one estimates every record.
#pragma once

#include <cstdint>
#include <string_view>

namespace dbe {

class TDataCursor;

class TTextSearchEstimator {
 public:
  virtual ~TTextSearchEstimator() = default;
  // The number of records whose field holds every word of the search text, as the full-text
  // index of the cursor's table counts them (prefix words ending in "*" included).
  // Requires: the caller holds the table's read lock.
  virtual std::int32_t EstimateTextSearchCount(TDataCursor& cursor, std::int32_t field_number,
                                               std::string_view search_text) = 0;
};

}  // namespace dbe
