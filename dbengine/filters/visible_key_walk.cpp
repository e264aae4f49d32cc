#include "dbengine/filters/visible_key_walk.h"

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/filters/index_tree_walks.h"

namespace dbe {

TVisibleKeyWalk::TVisibleKeyWalk(TIndexFile& file, const TKeyLayout& layout,
                                 const TDataBitmap& in_view)
    : file_(file), layout_(layout), in_view_(in_view) {}

TVisibleKeySource::TFound TVisibleKeyWalk::FindMore(std::int32_t more, const TAdd& add) {
  if (started_ && key_changes_ != file_.KeyChanges()) {
    // The leaf where the walk stopped may hold other keys now.
    started_ = false;
    return TFound::kStartedOver;
  }
  if (!started_) {
    started_ = true;
    next_leaf_ = FirstLeafOf(file_, layout_);
    leaves_left_ = file_.GetLastBufferNumber();
  }
  key_changes_ = file_.KeyChanges();
  const std::int32_t bits = in_view_.Count();
  std::int32_t found = 0;
  // Whole leaves: the references of one are taken at once, and a key out of view (most of
  // them in a narrow view) costs one bit test.
  while (next_leaf_ != 0 && found < more) {
    if (leaves_left_-- <= 0) file_.RaiseCorrupt();
    TIndexPageHandle leaf = ReadLeafOf(file_, layout_, next_leaf_);
    const std::int32_t count = leaf->EntryCount();
    references_.resize(static_cast<std::size_t>(count));
    leaf->GetReferences(references_, false, 1);
    for (std::int32_t entry = 1; entry <= count; ++entry) {
      const std::int32_t slot = references_[static_cast<std::size_t>(entry - 1)];
      if (slot >= 1 && slot <= bits && in_view_.IsSet(slot)) {
        add(leaf->GetEntryKey(entry), slot);
        ++found;
      }
    }
    next_leaf_ = leaf->NextPage();
  }
  return next_leaf_ == 0 ? TFound::kAll : TFound::kMore;
}

}  // namespace dbe
