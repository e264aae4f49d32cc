#include "dbengine/core/btree/index_range_scan.h"

#include <algorithm>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_page_search.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {
namespace {

TIndexPageHandle ReadTreePage(TIndexFile& file, const TKeyLayout& layout, std::int32_t number) {
  TIndexPageHandle page(file, static_cast<std::uint8_t>(layout.IndexNumber()), number);
  if (page->EntryCount() == 0 || page->PageType() > kRootLeafPage) file.RaiseCorrupt();
  return page;
}

// Separators are the first keys of their children: the first key not below low lies in the
// last child whose separator is below it, or in the first child. 0 for an empty index.
std::int32_t FindStartLeaf(TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low) {
  std::int32_t number = file.GetRootPage(layout.IndexNumber());
  for (std::int32_t level = 0; number != 0; ++level) {
    if (level >= kMaxTreeDepth) file.RaiseCorrupt();
    TIndexPageHandle page = ReadTreePage(file, layout, number);
    if (IsLeafPageType(page->PageType())) return number;
    number = page->GetReference(
        std::max(1, CountEntriesBelow(*page, layout, low, layout.KeySize(), false)));
  }
  return 0;
}

}  // namespace

void ScanKeyRangeLeaves(
    TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low, const std::uint8_t* high,
    const std::function<void(TPage& leaf, std::int32_t first, std::int32_t last)>& visit) {
  const std::int32_t size = layout.KeySize();
  if (layout.CompareKeys(low, high, size) > 0) return;
  std::int32_t number = FindStartLeaf(file, layout, low);
  // Each leaf at most once: damaged links cannot make the walk loop.
  std::int32_t leaves_left = file.GetLastBufferNumber();
  bool first_leaf = true;
  while (number != 0) {
    if (leaves_left-- <= 0) file.RaiseCorrupt();
    TIndexPageHandle leaf = ReadTreePage(file, layout, number);
    if (!IsLeafPageType(leaf->PageType())) file.RaiseCorrupt();
    const std::int32_t count = leaf->EntryCount();
    const std::int32_t first =
        first_leaf ? CountEntriesBelow(*leaf, layout, low, size, false) + 1 : 1;
    first_leaf = false;
    // Only the last key of a leaf decides whether the range goes on past it.
    const bool whole = layout.CompareKeys(leaf->GetEntryKey(count), high, size) <= 0;
    const std::int32_t last = whole ? count : CountEntriesBelow(*leaf, layout, high, size, true);
    if (first <= last) visit(*leaf, first, last);
    if (!whole) return;
    number = leaf->NextPage();
  }
}

void ScanKeyRange(TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low,
                  const std::uint8_t* high, const std::function<void(std::int32_t)>& visit) {
  ScanKeyRangeLeaves(file, layout, low, high,
                     [&visit](TPage& leaf, std::int32_t first, std::int32_t last) {
                       for (std::int32_t entry = first; entry <= last; ++entry) {
                         visit(leaf.GetReference(entry));
                       }
                     });
}

std::int32_t CountKeyRange(TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low,
                           const std::uint8_t* high) {
  std::int32_t count = 0;
  ScanKeyRangeLeaves(file, layout, low, high,
                     [&count](TPage&, std::int32_t first, std::int32_t last) {
                       count += last - first + 1;
                     });
  return count;
}

}  // namespace dbe
