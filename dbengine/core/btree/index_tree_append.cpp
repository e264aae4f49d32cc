// Appending a key at the right-hand end of the tree: the descent follows each page's last
// entry, and one comparison with the last leaf key stands for the searches.
#include <array>
#include <optional>
#include <utility>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

bool TIndexTree::AppendLastKey(const std::uint8_t* key, std::int32_t record_number) {
  std::int32_t number = RootPage();
  if (number == 0) return false;
  // The inner pages of the path stay pinned until the leaf shows the key sorts last: their
  // counts then grow, and the leaf takes the key, without reading any page a second time.
  std::array<std::optional<TIndexPageHandle>, kMaxTreeDepth> inner;
  for (std::int32_t level = 0;; ++level) {
    if (level == kMaxTreeDepth) file_.RaiseCorrupt();
    TIndexPageHandle page = ReadPageForCounts(number);
    const std::uint8_t type = page->PageType();
    if ((level == 0) != (type == kRootPage || type == kRootLeafPage)) file_.RaiseCorrupt();
    const std::int32_t last = page->EntryCount();
    if (IsLeafPageType(type)) {
      if (Compare(page->GetEntryKey(last), key) >= 0) return false;
      path_[level] = {number, 0};
      // The path is the one a search for the key takes; its counts grow only now that it is
      // sure. A split below reads its parent afresh, so the pins go first.
      for (std::int32_t step = 0; step < level; ++step) {
        ChangeCount(**inner[step], path_[step].Position, TCountChange::kIncrement);
        inner[step].reset();
      }
      file_.KeepImageFrom(*page, page->EntryOffset(last + 1));
      InsertAt(level, page, last, key, record_number, 1);
      return true;
    }
    path_[level] = {number, last};
    number = page->GetReference(last);
    inner[level].emplace(std::move(page));
  }
}

}  // namespace dbe
