// Moves runs of expanded entries between index pages: a split, merge or redistribution takes
// entries out of one page and puts them into another as whole slots, then works out the
// compressed size of a leaf again.
#pragma once

#include <cstdint>
#include <vector>

#include "dbengine/core/format/index_page.h"

namespace dbe {

// The expanded bytes of entries first..first + count - 1.
std::vector<std::uint8_t> CopyPageEntries(TPage& page, std::int32_t first, std::int32_t count);
// Replaces every entry of the page by the expanded entries.
void SetPageEntries(TPage& page, const std::vector<std::uint8_t>& entries);
// Appends (or, at_front, prepends) the expanded entries.
void AddPageEntries(TPage& page, const std::vector<std::uint8_t>& entries, bool at_front);
// Cuts the page to its first count entries.
void TruncatePageEntries(TPage& page, std::int32_t count);
// Moves the entries from first on into the empty page to, from keeping the ones before. An
// entry keeps its counts wherever its key before it stays the same: only the first one moved,
// which has none now, has them worked out again, and the two sizes are the sums of the counts.
void SplitPageEntries(TPage& from, std::int32_t first, TPage& to);

}  // namespace dbe
