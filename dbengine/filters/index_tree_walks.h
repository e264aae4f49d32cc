// Walks over the pages of one index: the keys of a range counted by descents, the records of a
// range marked into a bitmap, every record reference in key order (either way) for a caller
// that stops early, and the runs of equal keys, each leaf read once instead of once per key. Damaged pages (a wrong type,
// an empty page, a loop along the links, a reference outside the bitmap) raise the index
// file's corruption error.
// Requires: the caller holds the table's read lock; file and layout outlive the call.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "dbengine/core/base/data_bitmap.h"
#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/key_layout.h"

namespace dbe {

class TIndexFile;

// The keys k with low <= k <= high (KeySize bytes each). Requires: the index keeps subtree
// counts.
std::int32_t CountKeysBetween(TIndexFile& file, const TKeyLayout& layout,
                              const std::uint8_t* low, const std::uint8_t* high);

// Sets the bit of every record whose key k has low <= k <= high (KeySize bytes each), leaving
// the other bits.
void MarkLeafRange(TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low,
                   const std::uint8_t* high, TDataBitmap& bitmap);

// Calls visit with the record reference of each key from the first (backward: the last) on,
// until it returns false or the keys run out.
void VisitLeafReferences(TIndexFile& file, const TKeyLayout& layout, bool backward,
                         const std::function<bool(std::int32_t reference)>& visit);
// The same a block at a time: visit gets a run of one leaf's references in walk order, the leaf
// already let go, and returns false to stop. For a caller that passes over most keys. The first
// block holds at most kFirstReferenceBlock references and each next one at most twice as many as
// the one before, up to the rest of a leaf: a walk that stops within its first keys copies few
// references out of a leaf, one that goes on soon takes whole leaves.
constexpr std::int32_t kFirstReferenceBlock = 64;
void VisitLeafReferenceBlocks(
    TIndexFile& file, const TKeyLayout& layout, bool backward,
    const std::function<bool(std::span<const std::int32_t> references)>& visit);

// The leaf of the index's first key; 0 for an empty index.
std::int32_t FirstLeafOf(TIndexFile& file, const TKeyLayout& layout);
// The leaf of the number, checked to be a leaf page holding keys.
TIndexPageHandle ReadLeafOf(TIndexFile& file, const TKeyLayout& layout, std::int32_t number);

// Calls run once per run of consecutive keys equal over their first compared_length bytes, in
// key order, with the record reference of the run's first key and the run's key count.
void VisitKeyRuns(TIndexFile& file, const TKeyLayout& layout, std::int32_t compared_length,
                  const std::function<void(std::int32_t first_reference, std::int32_t keys)>& run);

}  // namespace dbe
