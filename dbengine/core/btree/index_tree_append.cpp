// Appending a key at the right-hand end of the tree: the descent follows each page's last
// entry, and one comparison with the last leaf key stands for the searches.
#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

bool TIndexTree::AppendLastKey(const std::uint8_t* key, std::int32_t record_number) {
  std::int32_t number = RootPage();
  if (number == 0) return false;
  std::int32_t level = 0;
  for (;; ++level) {
    if (level == kMaxTreeDepth) file_.RaiseCorrupt();
    TIndexPageHandle page = ReadPage(number);
    const std::uint8_t type = page->PageType();
    if ((level == 0) != (type == kRootPage || type == kRootLeafPage)) file_.RaiseCorrupt();
    const std::int32_t last = page->EntryCount();
    if (IsLeafPageType(type)) {
      if (Compare(page->GetEntryKey(last), key) >= 0) return false;
      path_[level] = {number, 0};
      break;
    }
    path_[level] = {number, last};
    number = page->GetReference(last);
  }
  // The path is the one a search for the key takes; its counts grow only now that it is sure.
  ChangePathCounts(level, TCountChange::kIncrement);
  InsertAt(level, ReadPage(path_[level].Page)->EntryCount(), key, record_number, 1);
  return true;
}

}  // namespace dbe
