// Replacing a key by another for the same record in one descent. Down to the level where the
// two keys part, each entry on the way loses one key below it and gains one: its count stays.
// From there the old key's counts shrink on the way to its leaf, the key leaves that leaf, and
// the new key's way goes on from the parting entry, its counts growing, to its own leaf (the
// same one when they never part).
//
// A removal that leaves its leaf with entries changes nothing above it but separators, which
// take a greater key only where the old key came first, so the new key's way stays the one a
// fresh descent takes; the two cases where it does not (an emptied leaf, and a new key that
// would follow a removed first key in front of its successor) go the long way round.
#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

void TIndexTree::ReplaceKey(const std::uint8_t* old_key, const std::uint8_t* new_key,
                            std::int32_t record_number) {
  TParting parting{new_key, -1, 0};
  std::int32_t level = 0;
  {
    TIndexPageHandle leaf = Descend(old_key, TCountChange::kDecrement, level, &parting);
    bool exact = false;
    const std::int32_t position = SearchLeaf(*leaf, old_key, exact);
    const bool same_leaf = parting.Level == level;
    // A fresh descent after the removal would take the new key to the leaf before.
    const bool keeps_entries = exact && leaf->EntryCount() > 1;
    const bool behind_removed_first = keeps_entries && same_leaf && position == 1 &&
                                      Compare(new_key, leaf->GetEntryKey(2)) < 0;
    if (keeps_entries && !behind_removed_first) {
      RemoveAt(level, leaf, position);
      if (same_leaf) {
        InsertInLeaf(level, leaf, SearchLeaf(*leaf, new_key, exact), new_key, record_number);
        return;
      }
    } else {
      // The counts below the parting take back what the descent did.
      ChangePathCounts(parting.Level, level, TCountChange::kIncrement);
      level = -1;
    }
  }
  if (level < 0) {
    DeleteKey(old_key);  // 8965 for an absent key
    InsertKey(new_key, record_number);
    return;
  }
  // The levels above the parting are the old key's path still, and so the new key's.
  TPathStep& step = path_[parting.Level];
  step.Position = parting.Position;
  std::int32_t number = 0;
  {
    TIndexPageHandle page = ReadPageForCounts(step.Page);
    ChangeCount(*page, step.Position, TCountChange::kIncrement);
    number = page->GetReference(step.Position);
  }
  TIndexPageHandle leaf =
      DescendFrom(parting.Level + 1, number, new_key, TCountChange::kIncrement, level, nullptr);
  bool exact = false;
  InsertInLeaf(level, leaf, SearchLeaf(*leaf, new_key, exact), new_key, record_number);
}

}  // namespace dbe
