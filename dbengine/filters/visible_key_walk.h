// The key list of a filtered view found as navigation reads it: a walk along the leaves of the
// list's index that gives the keys whose records the view's bitmap holds, whole leaves at a
// time, from where it last stopped. A change to the index's keys since then starts it over.
// Requires: the caller holds the table's read lock; the file, layout and bitmap outlive the walk.
#pragma once

#include <cstdint>
#include <vector>

#include "dbengine/core/base/data_bitmap.h"
#include "dbengine/core/btree/key_layout.h"
#include "dbengine/core/btree/visible_keys.h"

namespace dbe {

class TIndexFile;

class TVisibleKeyWalk final : public TVisibleKeySource {
 public:
  TVisibleKeyWalk(TIndexFile& file, const TKeyLayout& layout, const TDataBitmap& in_view);
  TVisibleKeyWalk(const TVisibleKeyWalk&) = delete;
  TVisibleKeyWalk& operator=(const TVisibleKeyWalk&) = delete;

  TFound FindMore(std::int32_t more, const TAdd& add) override;

 private:
  TIndexFile& file_;
  const TKeyLayout& layout_;
  const TDataBitmap& in_view_;
  bool started_ = false;
  std::int32_t next_leaf_ = 0;    // 0 once the walk has passed the last leaf
  std::int32_t leaves_left_ = 0;  // each leaf at most once: damaged links cannot loop
  std::uint64_t key_changes_ = 0;  // the index file's, as the walk last stood
  std::vector<std::int32_t> references_;  // one leaf's, storage reused
};

}  // namespace dbe
