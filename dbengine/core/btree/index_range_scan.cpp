#include "dbengine/core/btree/index_range_scan.h"

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {
namespace {

TIndexPageHandle ReadTreePage(TIndexFile& file, const TKeyLayout& layout, std::int32_t number) {
  TIndexPageHandle page(file, static_cast<std::uint8_t>(layout.IndexNumber()), number);
  if (page->EntryCount() == 0 || page->PageType() > kRootLeafPage) file.RaiseCorrupt();
  return page;
}

// The leaf that holds the first key not below low: the descent follows the last separator
// not above low (the first one when all are above).
std::int32_t FindStartLeaf(TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low) {
  std::int32_t number = file.GetRootPage(layout.IndexNumber());
  for (std::int32_t level = 0; number != 0; ++level) {
    if (level == kMaxTreeDepth) file.RaiseCorrupt();
    TIndexPageHandle page = ReadTreePage(file, layout, number);
    if (IsLeafPageType(page->PageType())) return number;
    std::int32_t chosen = 1;
    std::int32_t lower = 1;
    std::int32_t upper = page->EntryCount();
    while (lower <= upper) {
      const std::int32_t middle = (lower + upper) / 2;
      if (layout.CompareKeys(page->GetEntryKey(middle), low, layout.KeySize()) <= 0) {
        chosen = middle;
        lower = middle + 1;
      } else {
        upper = middle - 1;
      }
    }
    number = page->GetReference(chosen);
  }
  return 0;
}

}  // namespace

void ScanKeyRange(TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low,
                  const std::uint8_t* high, const std::function<void(std::int32_t)>& visit) {
  const std::int32_t size = layout.KeySize();
  if (layout.CompareKeys(low, high, size) > 0) return;
  std::int32_t number = FindStartLeaf(file, layout, low);
  // Each leaf at most once: damaged links cannot make the walk loop.
  std::int32_t leaves_left = file.GetLastBufferNumber();
  while (number != 0) {
    if (leaves_left-- <= 0) file.RaiseCorrupt();
    TIndexPageHandle leaf = ReadTreePage(file, layout, number);
    if (!IsLeafPageType(leaf->PageType())) file.RaiseCorrupt();
    for (std::int32_t entry = 1; entry <= leaf->EntryCount(); ++entry) {
      const std::uint8_t* key = leaf->GetEntryKey(entry);
      if (layout.CompareKeys(key, low, size) < 0) continue;
      if (layout.CompareKeys(key, high, size) > 0) return;
      visit(leaf->GetReference(entry));
    }
    number = leaf->NextPage();
  }
}

std::int32_t CountKeyRange(TIndexFile& file, const TKeyLayout& layout, const std::uint8_t* low,
                           const std::uint8_t* high) {
  std::int32_t count = 0;
  ScanKeyRange(file, layout, low, high, [&count](std::int32_t) { ++count; });
  return count;
}

}  // namespace dbe
