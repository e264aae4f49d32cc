#include "dbengine/filters/index_tree_walks.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_page_search.h"
#include "dbengine/core/btree/index_range_scan.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {
namespace {

TIndexPageHandle ReadWalkPage(TIndexFile& file, const TKeyLayout& layout, std::int32_t number) {
  TIndexPageHandle page(file, static_cast<std::uint8_t>(layout.IndexNumber()), number);
  if (page->EntryCount() == 0 || page->PageType() > kRootLeafPage) file.RaiseCorrupt();
  return page;
}

// Keys below (inclusive: not above) the key in the subtree of the page, which sits at depth
// level.
std::int64_t RangeKeysBelowFrom(TIndexFile& file, const TKeyLayout& layout, std::int32_t number,
                                std::int32_t level, const std::uint8_t* key, bool inclusive) {
  std::int64_t below = 0;
  for (;; ++level) {
    if (level >= kMaxTreeDepth) file.RaiseCorrupt();
    TIndexPageHandle page = ReadWalkPage(file, layout, number);
    const std::int32_t counted =
        CountEntriesBelow(*page, layout, key, layout.KeySize(), inclusive);
    if (IsLeafPageType(page->PageType())) return below + counted;
    // Children before the last counted separator lie wholly below; that child only in part.
    if (counted == 0) return below;
    below += page->KeysBefore(counted);
    number = page->GetReference(counted);
  }
}

// The leaf a walk starts on, found by choosing at each inner page the child chosen gives (an
// entry number of that page); 0 for an empty index.
std::int32_t DescendToLeaf(TIndexFile& file, const TKeyLayout& layout,
                           const std::function<std::int32_t(TPage&)>& chosen) {
  std::int32_t number = file.GetRootPage(layout.IndexNumber());
  for (std::int32_t level = 0; number != 0; ++level) {
    if (level >= kMaxTreeDepth) file.RaiseCorrupt();
    TIndexPageHandle page = ReadWalkPage(file, layout, number);
    if (IsLeafPageType(page->PageType())) return number;
    number = page->GetReference(chosen(*page));
  }
  return 0;
}

// More entries than a page's 16-bit count can hold: a block of this size is the rest of a leaf.
constexpr std::int32_t kWholeLeaf = 1 << 16;

// Leaves along the links: a walk meets each page at most once.
class TLeafBudget {
 public:
  explicit TLeafBudget(TIndexFile& file) : file_(file), left_(file.GetLastBufferNumber()) {}
  void Spend() {
    if (left_-- <= 0) file_.RaiseCorrupt();
  }

 private:
  TIndexFile& file_;
  std::int32_t left_;
};

}  // namespace

// Both bounds follow one path down while they lead into the same child (each page read once:
// for an equality that is the whole descent); where they part, each finishes its own way.
std::int32_t CountKeysBetween(TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low,
                              const std::uint8_t* high) {
  std::int32_t number = file.GetRootPage(layout.IndexNumber());
  if (number == 0) return 0;
  for (std::int32_t level = 0;; ++level) {
    if (level >= kMaxTreeDepth) file.RaiseCorrupt();
    TIndexPageHandle page = ReadWalkPage(file, layout, number);
    const std::int32_t below_low = CountEntriesBelow(*page, layout, low, layout.KeySize(), false);
    const std::int32_t up_to_high =
        CountEntriesBelow(*page, layout, high, layout.KeySize(), true);
    if (IsLeafPageType(page->PageType())) return std::max(0, up_to_high - below_low);
    // Both bounds below the first separator: no key lies under the high one.
    if (up_to_high == 0) return 0;
    if (below_low == up_to_high) {
      // The keys before the shared child count for both bounds alike.
      number = page->GetReference(below_low);
      continue;
    }
    const std::int64_t low_rank =
        below_low == 0 ? 0
                       : page->KeysBefore(below_low) +
                             RangeKeysBelowFrom(file, layout, page->GetReference(below_low),
                                                level + 1, low, false);
    const std::int64_t high_rank =
        page->KeysBefore(up_to_high) + RangeKeysBelowFrom(file, layout,
                                                          page->GetReference(up_to_high),
                                                          level + 1, high, true);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        high_rank - low_rank, 0, std::numeric_limits<std::int32_t>::max()));
  }
}

void MarkLeafRange(TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low,
                   const std::uint8_t* high, TDataBitmap& bitmap) {
  const std::int32_t bits = bitmap.Count();
  ScanKeyRangeLeaves(file, layout, low, high,
                     [&](TPage& leaf, std::int32_t first, std::int32_t last) {
                       for (std::int32_t entry = first; entry <= last; ++entry) {
                         const std::int32_t record = leaf.GetReference(entry);
                         if (record < 1 || record > bits) file.RaiseCorrupt();
                         bitmap.Include(record);
                       }
                     });
}

void VisitLeafReferences(TIndexFile& file, const TKeyLayout& layout, bool backward,
                         const std::function<bool(std::int32_t reference)>& visit) {
  VisitLeafReferenceBlocks(file, layout, backward, [&](std::span<const std::int32_t> block) {
    return std::ranges::all_of(block, [&](std::int32_t reference) { return visit(reference); });
  });
}

void VisitLeafReferenceBlocks(
    TIndexFile& file, const TKeyLayout& layout, bool backward,
    const std::function<bool(std::span<const std::int32_t> references)>& visit) {
  std::int32_t number = DescendToLeaf(file, layout, [backward](TPage& page) {
    return backward ? static_cast<std::int32_t>(page.EntryCount()) : 1;
  });
  TLeafBudget budget(file);
  std::vector<std::int32_t> references;
  // Entries of the current leaf given so far, and the most the next block may hold.
  std::int32_t given = 0;
  std::int32_t room = kFirstReferenceBlock;
  while (number != 0) {
    if (given == 0) budget.Spend();
    {
      // The leaf is let go before the caller reads records for its references.
      TIndexPageHandle leaf = ReadWalkPage(file, layout, number);
      if (!IsLeafPageType(leaf->PageType())) file.RaiseCorrupt();
      const std::int32_t count = leaf->EntryCount();
      const std::int32_t taken = std::clamp(count - given, 0, room);
      references.resize(static_cast<std::size_t>(taken));
      leaf->GetReferences(references, backward, backward ? count - given - taken + 1 : given + 1);
      given += taken;
      if (given >= count) {
        number = backward ? leaf->PrevPage() : leaf->NextPage();
        given = 0;
      }
    }
    room = std::min(room * 2, kWholeLeaf);
    if (!references.empty() && !visit(references)) return;
  }
}

std::int32_t FirstLeafOf(TIndexFile& file, const TKeyLayout& layout) {
  return DescendToLeaf(file, layout, [](TPage&) { return 1; });
}

TIndexPageHandle ReadLeafOf(TIndexFile& file, const TKeyLayout& layout, std::int32_t number) {
  TIndexPageHandle leaf = ReadWalkPage(file, layout, number);
  if (!IsLeafPageType(leaf->PageType())) file.RaiseCorrupt();
  return leaf;
}

void VisitKeyRuns(TIndexFile& file, const TKeyLayout& layout, std::int32_t compared_length,
                  const std::function<void(std::int32_t first_reference, std::int32_t keys)>& run) {
  std::int32_t number = DescendToLeaf(file, layout, [](TPage&) { return 1; });
  TLeafBudget budget(file);
  const auto length = static_cast<std::size_t>(std::clamp(compared_length, 1, layout.KeySize()));
  // The current run's first key, held across leaves.
  std::vector<std::uint8_t> run_key(length);
  std::int32_t run_reference = 0;
  std::int32_t run_keys = 0;
  while (number != 0) {
    budget.Spend();
    TIndexPageHandle leaf = ReadWalkPage(file, layout, number);
    if (!IsLeafPageType(leaf->PageType())) file.RaiseCorrupt();
    for (std::int32_t entry = 1; entry <= leaf->EntryCount(); ++entry) {
      const std::uint8_t* key = leaf->GetEntryKey(entry);
      if (run_keys > 0 && layout.CompareKeys(key, run_key.data(),
                                             static_cast<std::int32_t>(length)) == 0) {
        ++run_keys;
        continue;
      }
      if (run_keys > 0) run(run_reference, run_keys);
      std::copy_n(key, length, run_key.begin());
      run_reference = leaf->GetReference(entry);
      run_keys = 1;
    }
    number = leaf->NextPage();
  }
  if (run_keys > 0) run(run_reference, run_keys);
}

}  // namespace dbe
