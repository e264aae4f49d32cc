// Builds the tree of an empty index in one pass from all its keys at once, for a table filled
// in one batch: the leaves are packed in key order as full as the page allows, each level of
// inner pages is packed above the one below (first keys of the children as separators, their
// exact key counts), and the last page made becomes the root. Every page goes through the
// page's own entries and sizes, so the page packer stores it as it stores any other.
// The tree differs from what inserts one by one leave only in where pages end (inserts split
// pages in halves); keys, references, counts and separators are the same.
//
// Requires: as TIndexTree's operations, and an index with no root page when Finish runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dbengine/core/btree/key_layout.h"

namespace dbe {

class TIndexFile;

class TIndexTreeBuild {
 public:
  // The build of the layout's index; both must outlive this object.
  TIndexTreeBuild(TIndexFile& file, const TKeyLayout& layout);

  // Room for this many keys at once, when the caller knows how many come.
  void Reserve(std::size_t keys);
  // Room for the next key (KeySize bytes, zeroed), which the caller fills before the next call;
  // the key leads to the record.
  std::span<std::uint8_t> AddKey(std::int32_t record_number) {
    const std::size_t at = references_.size() * key_size_;
    if (at + key_size_ > keys_.size()) Grow(at);
    references_.push_back(record_number);
    // Handed out once: the room still holds the zeros the resize gave it.
    return std::span(keys_).subspan(at, key_size_);
  }
  // Writes the tree of the keys in their sorted order, equal keys in the order they came (where
  // inserts put them). False, with nothing written, when refuse_equal and two keys are equal.
  bool Finish(bool refuse_equal);

 private:
  // One entry of the level being built: its key, reference and key count.
  struct TLevelEntry {
    const std::uint8_t* Key;
    std::int32_t Reference;
    std::int32_t Count;
  };
  // Packs the entries into leaves or inner pages, left to right and linked; returns the
  // entries of the level above, one per page made. A level of one page is the root.
  std::vector<TLevelEntry> BuildLevel(std::span<const TLevelEntry> entries, bool leaves);
  const std::uint8_t* Key(std::size_t n) const { return keys_.data() + n * key_size_; }
  // Room for a key at the byte offset at, at least doubling the room held.
  void Grow(std::size_t at);

  TIndexFile& file_;
  const TKeyLayout& layout_;
  std::size_t key_size_;
  // KeySize bytes each, in the order added: as many keys as references_, then room for more
  // (sized ahead, so that a key added costs no growth of the vector).
  std::vector<std::uint8_t> keys_;
  std::vector<std::int32_t> references_;
};

}  // namespace dbe
