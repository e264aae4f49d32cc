/*
 * Reduces most searches of one page to a single number, the count of leading entries below a key,
 * and turns that count into the entry each search wants. CountPreparedKeyBelow picks the cheapest
 * comparison and CountPrefix does a binary search with it; the searches by range and by position
 * scan from entry 1 instead. Where a count of 0 is an answer on a leaf, an inner page moves it up
 * to 1, because a descent needs a child to go to.
 */
#include "dbengine/core/btree/index_page_search.h"

#include <algorithm>

#include "dbengine/core/btree/word_key.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_page.h"

namespace dbe {
namespace {

// The binary search reads the last entry before anything else and the scans fall back on it, so a
// page without entries must stop here.
void RequireEntries(TPage& page) {
  if (page.EntryCount() == 0) page.Owner.RaiseCorrupt();
}

bool IsLeaf(const TPage& page) { return IsLeafPageType(page.PageType()); }

// The counted entries form a prefix of the ascending page. compare(entry) orders the entry's
// key against the searched one.
template <typename TCompare>
std::int32_t CountPrefix(TPage& page, bool inclusive, const TCompare& compare) {
  const std::uint8_t* first = page.GetEntryKey(1);
  const std::ptrdiff_t stride = page.EntryBytes();
  // With keys 10, 20, 20, 30 and a searched 20, the count is 3 when inclusive and 1 when not.
  const auto counted_in = [&](std::int32_t n) {
    const int result = compare(first + (n - 1) * stride);
    return inclusive ? result <= 0 : result < 0;
  };
  std::int32_t low = 1;
  std::int32_t high = page.EntryCount();
  // Keys that ascend as they are written (counters, RecordIDs) go past the last entry of
  // every page on their way: one comparison settles those descents, costing the others one.
  if (counted_in(high)) return high;
  // The last entry is now known not to count. On a page of one entry high becomes 0, the loop is
  // skipped and the result is 0.
  --high;
  std::int32_t counted = 0;
  // Entries up to counted belong to the prefix and those past high do not; the loop ends when
  // nothing lies between them.
  while (low <= high) {
    const std::int32_t middle = low + (high - low) / 2;
    if (counted_in(middle)) {
      counted = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return counted;
}

// CountEntriesBelow itself, taken in whole by the exact search: every level of every descent
// searches its page there, and a call costs about as much as a comparison or two.
inline std::int32_t CountPreparedKeyBelow(TPage& page, const TPageSearchKey& key,
                                          bool inclusive) {
  RequireEntries(page);
  // Every entry slot holds its key and 10 bytes more, so a word key never reads past its slot.
  if (key.Words() && key.Length() <= page.Format().KeyLength) {
    const TWordKey& words = *key.Words();
    return CountPrefix(page, inclusive,
                       [&words](const std::uint8_t* entry) { return words.Compare(entry); });
  }
  return CountPrefix(page, inclusive, [&key](const std::uint8_t* entry) {
    return key.Layout().CompareKeys(entry, key.Key(), key.Length());
  });
}

}  // namespace

// Prepares the key for this one call; a caller that searches several pages for one key does better
// to keep a TPageSearchKey.
std::int32_t CountEntriesBelow(TPage& page, const TKeyLayout& layout, const std::uint8_t* key,
                               std::int32_t length, bool inclusive) {
  return CountEntriesBelow(page, TPageSearchKey(layout, key, length), inclusive);
}

std::int32_t CountEntriesBelow(TPage& page, const TPageSearchKey& key, bool inclusive) {
  return CountPreparedKeyBelow(page, key, inclusive);
}

TPageSearch SearchPageExact(TPage& page, const TKeyLayout& layout, const std::uint8_t* key,
                            std::int32_t length) {
  return SearchPageExact(page, TPageSearchKey(layout, key, length));
}

TPageSearch SearchPageExact(TPage& page, const TPageSearchKey& key) {
  TPageSearch hit;
  const std::int32_t not_above = CountPreparedKeyBelow(page, key, true);
  if (!IsLeaf(page)) {
    // A key below the first separator still leads to the first child. Found stays false on inner
    // pages, even for an equal separator.
    hit.Entry = std::max(1, not_above);
    return hit;
  }
  hit.Entry = not_above;
  // Entries after not_above are greater than the key, so only this one can be equal, the last of a
  // run of equals. With 10, 20, 30, a search for 25 gives entry 2 not found, and 5 gives 0, which
  // must not be compared.
  hit.Found = not_above > 0 && CompareEntry(page, not_above, key) == 0;
  return hit;
}

TPageSearch SearchPageCounted(TPage& page, const TKeyLayout& layout, const std::uint8_t* key,
                              std::int32_t length, bool nearest) {
  TPageSearch hit = SearchPageExact(page, layout, key, length);
  if (IsLeaf(page) && !hit.Found && nearest) {
    // With 10, 20, 30, a search for 25 moves from entry 2 to 3, and 35 moves to 4 with Eof.
    hit.Entry += 1;
    hit.Eof = hit.Entry > page.EntryCount();
  }
  hit.KeysBefore = hit.Entry > 0 ? page.KeysBefore(hit.Entry) : 0;
  return hit;
}

TPageSearch SearchPageLowerBound(TPage& page, const TKeyLayout& layout, const std::uint8_t* key,
                                 std::int32_t length) {
  TPageSearch hit;
  // Equal keys are left out, so an inner page chooses the child before an equal separator: that
  // child may end with the same key.
  const std::int32_t below = CountEntriesBelow(page, layout, key, length, false);
  if (IsLeaf(page)) {
    hit.Entry = below + 1;
    hit.Eof = hit.Entry > page.EntryCount();
    hit.KeysBefore = below;
    return hit;
  }
  hit.Entry = std::max(1, below);
  hit.KeysBefore = page.KeysBefore(hit.Entry);
  return hit;
}

TPageSearch SearchPageUpperBound(TPage& page, const TKeyLayout& layout, const std::uint8_t* key,
                                 std::int32_t length) {
  TPageSearch hit;
  // Equal keys are counted, so the last of a run is chosen.
  const std::int32_t not_above = CountEntriesBelow(page, layout, key, length, true);
  hit.Entry = IsLeaf(page) ? not_above : std::max(1, not_above);
  hit.KeysBefore = hit.Entry > 0 ? page.KeysBefore(hit.Entry) : 0;
  return hit;
}

TPageSearch SearchPageInRange(TPage& page, const TKeyLayout& layout, const std::uint8_t* key,
                              const std::uint8_t* end_key, std::int32_t length) {
  RequireEntries(page);
  TPageSearch hit;
  const std::int32_t count = page.EntryCount();
  for (std::int32_t n = 1; n <= count; ++n) {
    const std::uint8_t* entry_key = page.GetEntryKey(n);
    // Tested before the key itself, so an entry past the end is never a match. With 10, 20, 30,
    // key 12 and end 15, the scan stops at 20 and gives entry 1 with Eof; a first entry above the
    // end gives 0.
    if (layout.CompareKeys(entry_key, end_key, length) > 0) {
      hit.Entry = n - 1;
      hit.Eof = true;
      hit.KeysBefore = n > 1 ? page.KeysBefore(n - 1) : 0;
      return hit;
    }
    const int result = layout.CompareKeys(entry_key, key, length);
    if (result >= 0) {
      hit.Entry = n;
      hit.Found = result == 0;
      hit.KeysBefore = page.KeysBefore(n);
      return hit;
    }
  }
  hit.Entry = count;
  hit.Eof = true;
  hit.KeysBefore = page.KeysBefore(count);
  return hit;
}

TPageSearch SearchPageByPosition(TPage& page, std::int32_t position) {
  RequireEntries(page);
  TPageSearch hit;
  const std::int32_t count = page.EntryCount();
  std::int64_t passed = 0;
  for (std::int32_t n = 1; n <= count; ++n) {
    const std::int32_t keys = page.GetCount(n);
    // With counts 3, 2, 4, position 5 passes entry 1 and stops at entry 2 with KeysBefore 3.
    if (position <= passed + keys) {
      hit.Entry = n;
      hit.KeysBefore = static_cast<std::int32_t>(passed);
      return hit;
    }
    // The last count is left out so that passed still means the keys before the last entry:
    // position 10 of those counts gives entry 3, KeysBefore 5 and Eof.
    if (n < count) passed += keys;
  }
  hit.Entry = count;
  hit.KeysBefore = static_cast<std::int32_t>(passed);
  hit.Eof = true;
  return hit;
}

}  // namespace dbe
