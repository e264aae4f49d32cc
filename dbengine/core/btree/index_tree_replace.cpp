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
#include "dbengine/core/btree/index_page_search.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {
namespace {

// The old key in its leaf, as SearchPageExact finds it. A walk by another index that changes
// an indexed value often meets each value's keys in the order of the rest of the key, the
// first of them first, and that one is often its leaf's first: two comparisons tell, a search
// else.
TPageSearch FindLeavingKey(TPage& leaf, const TPageSearchKey& key) {
  const std::int32_t count = leaf.EntryCount();
  if (count >= 1 && CompareEntry(leaf, 1, key) == 0 &&
      (count == 1 || CompareEntry(leaf, 2, key) > 0)) {
    return {.Entry = 1, .Found = true};
  }
  return SearchPageExact(leaf, key);
}

// The last entry of the leaf not above the key (0 when none is), as SearchPageExact finds it.
// A key that moves past the others of its leaf goes last there: one comparison tells, a
// search else.
std::int32_t LastEntryNotAbove(TPage& leaf, const TPageSearchKey& key) {
  const std::int32_t count = leaf.EntryCount();
  if (count >= 1 && CompareEntry(leaf, count, key) <= 0) return count;
  return SearchPageExact(leaf, key).Entry;
}

}  // namespace

void TIndexTree::ReplaceKey(const std::uint8_t* old_key, const std::uint8_t* new_key,
                            std::int32_t record_number, TDescentHint* hint) {
  const std::int32_t root = RootPage();
  if (root == 0) file_.RaiseCorrupt();
  // Each key is prepared once for every page search of both ways.
  const TPageSearchKey old_search(layout_, old_key, KeyLength());
  const TPageSearchKey new_search(layout_, new_key, KeyLength());
  TParting parting{&new_search, -1, 0};
  std::int32_t level = 0;
  {
    TIndexPageHandle leaf =
        DescendWith(0, root, old_search, TCountChange::kDecrement, level, &parting, hint);
    const TPageSearch old_hit = FindLeavingKey(*leaf, old_search);
    const std::int32_t position = old_hit.Entry;
    const bool same_leaf = parting.Level == level;
    // A fresh descent after the removal would take the new key to the leaf before.
    const bool keeps_entries = old_hit.Found && leaf->EntryCount() > 1;
    const bool behind_removed_first = keeps_entries && same_leaf && position == 1 &&
                                      CompareEntry(*leaf, 2, new_search) > 0;
    if (keeps_entries && !behind_removed_first) {
      if (same_leaf) {
        MoveInLeaf(level, leaf, position, new_search, record_number);
        return;
      }
      RemoveAt(level, leaf, position);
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
  TIndexPageHandle leaf = DescendWith(parting.Level + 1, number, new_search,
                                      TCountChange::kIncrement, level, nullptr);
  InsertInLeaf(level, leaf, SearchPageExact(*leaf, new_search).Entry, new_key, record_number);
}

void TIndexTree::MoveInLeaf(std::int32_t level, TIndexPageHandle& leaf, std::int32_t position,
                            const TPageSearchKey& key, std::int32_t record_number) {
  if (IsCompressedLeaf(leaf->Format(), leaf->PageType())) {
    // The neighbours' compression counts and the page's size change with both places.
    RemoveAt(level, leaf, position);
    InsertInLeaf(level, leaf, SearchPageExact(*leaf, key).Entry, key.Key(), record_number);
    return;
  }
  // Counted with the old entry still in: when that one is not above the key, it leaves the
  // entries before the new place one fewer.
  const std::int32_t not_above = LastEntryNotAbove(*leaf, key);
  const std::int32_t to = not_above >= position ? not_above : not_above + 1;
  const TPage::TDataRange changes = leaf->MoveChanges(position, to);
  file_.KeepImageRange(*leaf, changes.From, changes.To);
  file_.NoteKeyChange();
  leaf->MoveEntry(position, to, key.Key(), record_number);
  path_[level].Position = to;
  // The page stays pinned while the separators above take its first key, by way of the
  // parents the descent left in the path as after a removal.
  if ((position == 1 || to == 1) && level > 0) TakeNewFirstKeyAbove(level, leaf->GetEntryKey(1));
}

}  // namespace dbe
