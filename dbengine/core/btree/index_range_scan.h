// Walks the keys of one index that lie between two full keys, in key order, along the leaf
// links. Needs no subtree counts, so it serves the full-text index, which keeps none, as well as
// the filters' range marking.
// Requires: the caller holds the table's read (or write) lock; file and layout outlive the call.
#pragma once

#include <cstdint>
#include <functional>

#include "dbengine/core/btree/key_layout.h"

namespace dbe {

class TIndexFile;
class TPage;

// Calls visit once per leaf that holds keys k with low <= k <= high (KeySize bytes each), in key
// order, with the leaf and the first and last entry of those keys on it. Damaged pages (a wrong
// page type, an empty page, a loop) raise the file's 8965.
void ScanKeyRangeLeaves(
    TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low, const std::uint8_t* high,
    const std::function<void(TPage& leaf, std::int32_t first, std::int32_t last)>& visit);

// Calls visit with the record reference of every key between the bounds, inclusive.
void ScanKeyRange(TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low,
                  const std::uint8_t* high, const std::function<void(std::int32_t)>& visit);

// The number of keys between the bounds, inclusive.
std::int32_t CountKeyRange(TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low,
                           const std::uint8_t* high);

}  // namespace dbe
