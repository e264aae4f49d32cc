// Appending a key at the right-hand end of the tree: the descent follows each page's last
// entry, and one comparison with the last leaf key stands for the searches. The inner pages of
// the path stay pinned until the leaf shows the key sorts last: their counts then grow, and the
// leaf takes the key, without reading any page a second time.
#include <utility>
#include <vector>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

bool TIndexTree::AppendLastKey(const std::uint8_t* key, std::int32_t record_number) {
  const bool appended = AppendNextKey(key, record_number);
  ReleaseKeptPath();
  return appended;
}

bool TIndexTree::AppendNextKey(const std::uint8_t* key, std::int32_t record_number) {
  if (!kept_path_.empty() && kept_key_changes_ != file_.KeyChanges()) kept_path_.clear();
  if (kept_path_.empty()) {
    std::int32_t number = RootPage();
    if (number == 0) return false;
    for (std::int32_t level = 0;; ++level) {
      if (level == kMaxTreeDepth) {
        kept_path_.clear();
        file_.RaiseCorrupt();
      }
      TIndexPageHandle page = ReadPage(number);
      const std::uint8_t type = page->PageType();
      if ((level == 0) != (type == kRootPage || type == kRootLeafPage)) {
        kept_path_.clear();
        file_.RaiseCorrupt();
      }
      const std::int32_t last = page->EntryCount();
      const bool leaf = IsLeafPageType(type);
      path_[level] = {number, leaf ? 0 : last, nullptr, 0};
      if (!leaf) number = page->GetReference(last);
      kept_path_.push_back(std::move(page));
      if (leaf) break;
    }
  }
  const auto leaf_level = static_cast<std::int32_t>(kept_path_.size()) - 1;
  TIndexPageHandle& leaf = kept_path_.back();
  if (Compare(leaf->GetEntryKey(leaf->EntryCount()), key) >= 0) {
    kept_path_.clear();
    return false;
  }
  for (std::int32_t step = 0; step < leaf_level; ++step) {
    kept_path_[static_cast<std::size_t>(step)]->IncCount(path_[step].Position);
  }
  try {
    InsertAt(leaf_level, leaf, leaf->EntryCount(), key, record_number, 1);
  } catch (...) {
    kept_path_.clear();
    throw;
  }
  // A split gave the last leaf a successor, and its parents new entries: the next key descends.
  if (leaf->NextPage() != 0) {
    kept_path_.clear();
  } else {
    kept_key_changes_ = file_.KeyChanges();
  }
  return true;
}

}  // namespace dbe
