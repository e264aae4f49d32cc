// The key range of a cursor's index that a table's own conditions select, when each of them
// compares the index's first field, a 32- or 64-bit integer, with an integer constant that the
// field's type holds: the keys between the range's ends are then exactly the records the
// conditions' filters would pass, in the index's order, so a walk between them by key needs no
// filtered view.
// Requires: the caller holds the table's read lock.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dbengine/sql/exp_token.h"

namespace dbe {

class TDataCursor;

struct TConditionKeyRange {
  std::vector<std::uint8_t> Low;  // full keys of the index, both ends included
  std::vector<std::uint8_t> High;
  bool Empty = false;             // the conditions hold for no key at all
};

// None when a condition is of another form (the filters then answer it).
std::optional<TConditionKeyRange> ConditionKeyRange(
    TDataCursor& cursor, std::int32_t index_number,
    const std::vector<const TExpToken*>& conditions);

}  // namespace dbe
