// Dropping a whole tree: every page goes back to the index file's free-page list.
#include <vector>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

void TIndexTree::FreeAllPages() {
  file_.NoteKeyChange();
  const std::int32_t root = RootPage();
  if (root != 0) {
    std::vector<bool> visited(static_cast<std::size_t>(file_.GetLastBufferNumber()) + 1, false);
    FreeSubtree(root, 0, visited);
  }
  file_.SetRootPage(layout_.IndexNumber(), 0);
}

void TIndexTree::FreeSubtree(std::int32_t page_number, std::int32_t depth,
                             std::vector<bool>& visited) {
  // A damaged reference could lead back up the tree or into another index's pages: every page
  // is freed once at most, so the free-page list cannot gain a loop.
  if (depth >= kMaxTreeDepth || page_number < 1 ||
      page_number >= static_cast<std::int32_t>(visited.size()) || visited[page_number]) {
    file_.RaiseCorrupt();
  }
  visited[page_number] = true;
  std::vector<std::int32_t> children;
  {
    TIndexPageHandle page = ReadPage(page_number);
    if (IsInnerPageType(page->PageType())) {
      for (std::int32_t n = 1; n <= page->EntryCount(); ++n) {
        children.push_back(page->GetReference(n));
      }
    }
  }
  for (const std::int32_t child : children) FreeSubtree(child, depth + 1, visited);
  TIndexPageHandle page = ReadPage(page_number);
  file_.PutFreePage(*page);
}

}  // namespace dbe
