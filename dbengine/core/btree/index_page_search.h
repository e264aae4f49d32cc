// The searches inside one index page that the tree's descents, key searches, range bounds and
// positioning by record number are built from. A page's entries 1..n ascend under the index's
// key order; comparisons run over the first length bytes of the keys, so that a shorter length
// searches by a start of the key. An inner entry holds the first key of its child and, unless
// the index keeps no statistics, the number of keys below it.
//
// Every search raises the index file's corruption error (8965) on an empty page: a descent
// cannot go on from one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "dbengine/core/btree/key_layout.h"
#include "dbengine/core/btree/word_key.h"
#include "dbengine/core/format/index_page.h"

namespace dbe {

struct TPageSearch {
  std::int32_t Entry = 0;  // the entry chosen; 0 or n + 1 where the search says so
  bool Found = false;      // a leaf entry equal to the key over the compared length
  std::int32_t KeysBefore = 0;  // keys of the entries left of Entry (counted searches)
  bool Eof = false;        // the wanted key or position lies past the page's last entry
};

// A key with its compared length, prepared once for the searches of every page a descent meets:
// a key that orders as its bytes is compared as words (TWordKey). Holds the key and the layout
// by reference: both must outlive it.
class TPageSearchKey {
 public:
  // Inline: every change of an index prepares its key once.
  TPageSearchKey(const TKeyLayout& layout, const std::uint8_t* key, std::int32_t length)
      : layout_(layout), key_(key), length_(std::min(length, layout.KeySize())) {
    if (layout.PlainBytes() && key != nullptr && length_ >= 1 &&
        length_ <= TWordKey::kMaxLength) {
      words_.emplace(key, length_);
    }
  }

  const TKeyLayout& Layout() const { return layout_; }
  const std::uint8_t* Key() const { return key_; }
  // At most the layout's key size.
  std::int32_t Length() const { return length_; }
  // The word form, when the key has one; a page compares through it only while its entries are
  // at least Length() bytes long (every slot then holds the 16 bytes a word reads).
  const std::optional<TWordKey>& Words() const { return words_; }

 private:
  const TKeyLayout& layout_;
  const std::uint8_t* key_;
  std::int32_t length_;
  std::optional<TWordKey> words_;
};

// Entry n's key against the key, -1, 0 or 1 in the order the searches use. Requires: 1 <= n <=
// the page's entry count. Inline: the searches' equality checks and the descents' hint checks
// call it on every change.
inline int CompareEntry(TPage& page, std::int32_t n, const TPageSearchKey& key) {
  const std::uint8_t* entry = page.GetEntryKey(n);
  // Every entry slot holds its key and 10 bytes more, so a word key never reads past its slot.
  if (key.Words() && key.Length() <= page.Format().KeyLength) return key.Words()->Compare(entry);
  return key.Layout().CompareKeys(entry, key.Key(), key.Length());
}

// The number of leading entries whose keys are below the key (inclusive: not above it).
std::int32_t CountEntriesBelow(TPage& page, const TKeyLayout& layout, const std::uint8_t* key,
                               std::int32_t length, bool inclusive);
std::int32_t CountEntriesBelow(TPage& page, const TPageSearchKey& key, bool inclusive);

// Leaf: the entry equal to the key (Found), else the last entry below it (0: none).
// Inner: the greatest entry not above the key, at least 1: the child to descend into.
TPageSearch SearchPageExact(TPage& page, const TKeyLayout& layout, const std::uint8_t* key,
                            std::int32_t length);
TPageSearch SearchPageExact(TPage& page, const TPageSearchKey& key);
// As exact, with KeysBefore for the running logical position. With nearest, a leaf search
// that finds no equal entry moves to the first entry not below the key (Eof past the last).
TPageSearch SearchPageCounted(TPage& page, const TKeyLayout& layout, const std::uint8_t* key,
                              std::int32_t length, bool nearest);
// Leaf: the first entry not below the key (n + 1 and Eof when there is none). Inner: the last
// child whose first key is below the key (at least 1): every key below the key lies in it or
// before it, so the KeysBefore of the levels add up to the keys below the key.
TPageSearch SearchPageLowerBound(TPage& page, const TKeyLayout& layout, const std::uint8_t* key,
                                 std::int32_t length);
// Leaf: the last entry not above the key (0 when none is). Inner: the child that holds it
// (at least 1). KeysBefore counts the keys before the entry chosen.
TPageSearch SearchPageUpperBound(TPage& page, const TKeyLayout& layout, const std::uint8_t* key,
                                 std::int32_t length);
// A scan from entry 1 that stops at the first entry above end_key: the entry equal to the key
// (Found), else the first entry not below it, else the last entry before the stop (Eof when the
// stop came before any entry not below the key). KeysBefore counts the keys before the entry
// chosen.
TPageSearch SearchPageInRange(TPage& page, const TKeyLayout& layout, const std::uint8_t* key,
                              const std::uint8_t* end_key, std::int32_t length);
// The entry holding the position-th key below the page (1-based), adding up the entries'
// counts; KeysBefore is the keys of the entries before it. A position past the page's keys
// gives the last entry with Eof set.
TPageSearch SearchPageByPosition(TPage& page, std::int32_t position);

}  // namespace dbe
