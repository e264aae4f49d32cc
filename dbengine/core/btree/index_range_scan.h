// Walks the keys of one index that lie between two full keys, in key order, along the leaf
// links. Needs no subtree counts, so it serves the full-text index, which keeps none.
// Requires: the caller holds the table's read (or write) lock; file and layout outlive the call.
#pragma once

#include <cstdint>
#include <functional>

#include "dbengine/core/btree/key_layout.h"

namespace dbe {

class TIndexFile;

// Calls visit with the record reference of every key k with low <= k <= high (KeySize bytes
// each). Damaged pages (a wrong page type, an empty page, a loop) raise the file's 8965.
void ScanKeyRange(TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low,
                  const std::uint8_t* high, const std::function<void(std::int32_t)>& visit);

// The number of keys between the bounds, inclusive.
std::int32_t CountKeyRange(TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low,
                           const std::uint8_t* high);

}  // namespace dbe
