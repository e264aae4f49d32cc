// A position in the order of one index: the leaf page and entry of the current key, its rank
// (logical position, 1-based) among all keys of the index, the BOF and EOF cracks, and an
// optional key range whose bounds are ranks. Ranks come from the inner pages' subtree counts,
// so moving to a record number, counting a range and finding a key's rank each take one
// descent; single steps follow the leaf links. Through a list of visible keys, where positions
// are list positions, a move finds its key without counting and the rank waits until asked for.
//
// Cracks: with BOF set the position stands before the first key of the range (its page and
// entry on that key), with EOF after the last; both set means there is no current key.
// Requires for every operation: the caller holds the table's read lock, the index keeps
// subtree counts, and the layout and file outlive the navigator.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/btree/key_layout.h"
#include "dbengine/core/btree/visible_keys.h"
#include "dbengine/core/files/buffer_memo.h"

namespace dbe {

class TIndexFile;

class TIndexNavigator {
 public:
  TIndexNavigator(TIndexFile& file, const TKeyLayout& layout);

  // --- Filtered view -------------------------------------------------------------------------
  // With a list, only its keys are in view and ranks within the view are list positions
  // (RangeFirst 1, RangeLast its count); the key range is then the list builder's to apply.
  // The list outlives its use here; a new list or generation recomputes the bounds.
  // Every move through the cursor passes its list here: without one before or now, nothing
  // changes, and the call costs only the comparison.
  void SetVisibleKeys(const TVisibleKeys* keys) {
    if (keys == nullptr && visible_ == nullptr) return;
    TakeVisibleKeys(keys);
  }
  const TVisibleKeys* VisibleKeys() const { return visible_; }

  // --- Range ---------------------------------------------------------------------------------
  // Bounds the view to the keys from start to end (full keys, already filled behind their given
  // part); either may be absent. Recomputes the bounds; the position is the caller's to set.
  void SetRange(const std::uint8_t* start_key, const std::uint8_t* end_key);
  void ResetRange();
  bool RangeActive() const { return range_active_; }
  // The bounds as set (empty: none).
  const std::vector<std::uint8_t>& RangeStartKey() const { return range_start_; }
  const std::vector<std::uint8_t>& RangeEndKey() const { return range_end_; }
  // Ranks of the first and last key in view (first 0 when none are).
  void RecalcRange();
  // Whether the bounds are the whole tree's (no list, no range), counted by the last
  // RecalcRange with no key of the index file changed and its header unchanged since: the
  // count then still stands.
  bool RangeCountStands() const;
  // RecalcRange after the cursor's own removal of one key of this index, where
  // RangeCountStands() held just before it: the count falls by one, with no look at the root.
  void RecalcRangeAfterOwnRemoval();
  // The same after the cursor's own insert of one key of this index: the count rises by one.
  void RecalcRangeAfterOwnInsert();
  std::int32_t RangeFirst() const { return range_first_; }
  std::int32_t RangeLast() const { return range_last_; }
  std::int32_t VisibleCount() const;

  // --- Moves ---------------------------------------------------------------------------------
  void SetToNothing();
  // False (and no current key) when nothing is in view.
  bool MoveToFirst();
  bool MoveToLast();
  // n keys on; past either end the position stays on the last (first) key in view with EOF
  // (BOF) set.
  void MoveBy(std::int32_t n);
  // MoveBy(1) where it stays on the leaf: no visible list, the current key ranked within the
  // range and below its last, and the leaf the navigator last stood on still holding it with an
  // entry after it. A walk's step then reads only that leaf. False, changing nothing, otherwise.
  bool StepForwardOnLeaf();
  // MoveBy(1) through a visible list where the list's next key is the next entry of the leaf
  // the navigator last stood on (or the entry in a removed key's gap there) and the current
  // key's list position is known: a walk's step reads only that leaf, searches neither the list
  // nor the tree. False, changing nothing, otherwise (and always without a list).
  bool StepToNextVisibleOnLeaf();
  // Every key in view, in order, with its record number, reading each leaf page once instead of
  // once per key. Requires: no visible list. The position is left on the last key visited.
  void VisitKeys(const std::function<void(const std::uint8_t* key, std::int32_t reference)>& visit);
  // The same a leaf's run of keys at a time: visit gets the leaf and the run's first and last
  // entry, for a caller that takes a run's references at once (TPage::GetReferences).
  void VisitKeyRuns(
      const std::function<void(TPage& leaf, std::int32_t first, std::int32_t last)>& visit);
  // Stands on the rank within the whole index (the position within the visible list when one
  // is set); requires RangeFirst() <= rank <= RangeLast().
  void MoveToRank(std::int32_t rank);
  // The key compared over length (a prefix of the key when shorter): true when a key equal over
  // that length is in view, and the position stands on the first such key. Otherwise, with
  // nearest, the position stands on the first key above it in view (the last key with EOF set
  // when none is, the first key when the key lies below the range); without nearest it stays.
  bool Seek(const std::uint8_t* key, std::int32_t length, bool nearest);
  // After the cursor's own delete of the current key (NoteCurrentKeyRemoved), off both cracks,
  // without a list or range: stands where Seek of the removed key (nearest) would, from the gap
  // without copying the key or descending. False, changing nothing, where the gap cannot tell.
  bool StandAfterOwnRemoval();

  // --- The current key -----------------------------------------------------------------------
  bool Bof() const { return here_.Bof; }
  bool Eof() const { return here_.Eof; }
  void SetBof(bool bof) { here_.Bof = bof; }
  void SetEof(bool eof) { here_.Eof = eof; }
  bool HasCurrent() const { return here_.Logical != 0; }
  // The current key's rank among all keys of the index, counted now when a move left it open.
  std::int32_t LogicalPosition();
  // With a visible list, whether the current key is in it (false without a current key);
  // without a list, whether there is a current key.
  bool OnVisibleKey() const;
  // The rank within the range, 0 without a current key.
  std::int32_t RecordNumber() const;
  // The record number of the current leaf entry, 0 without one.
  std::int32_t CurrentReference() const { return HasCurrent() ? here_.Reference : 0; }
  // The current key (KeySize bytes); zeros without one.
  const std::vector<std::uint8_t>& CurrentKey() const { return here_.Key; }
  // The leaf entry where the last move found the current key.
  TIndexLeafEntry CurrentEntry() const { return {here_.Page, here_.Entry}; }

  // Where the navigator stands: its own place, and a copy put back after a move that must be
  // made again.
  struct TPosition {
    std::int32_t Page = 0;
    std::int32_t Entry = 0;
    std::int32_t Logical = 0;
    std::int32_t Reference = 0;
    bool Bof = true;
    bool Eof = true;
    std::vector<std::uint8_t> Key;
  };
  // The current key has just left the tree, its removal leaving the gap; key_changes: the index
  // file's count of key changes after it. While that count stands, a move over the visible
  // list starts from the gap instead of descending from the root. The key stays the current
  // one until the next move.
  void NoteCurrentKeyRemoved(const TIndexTree::TKeyGap& gap, std::uint64_t key_changes);

  // Copies into position, reusing its key's storage.
  void SavePosition(TPosition& position) const { position = here_; }
  void RestorePosition(const TPosition& position);

  // Keys of the index whose first length bytes are below (or, inclusive, not above) the key's.
  std::int32_t CountKeysBelow(const std::uint8_t* key, std::int32_t length, bool inclusive);
  std::int32_t TotalKeys();

 private:
  // here_.Logical of a current key whose rank no move has counted. Only while a visible list is
  // set: without one, moves go by rank, so the rank is counted when the list goes.
  static constexpr std::int32_t kRankUnknown = -1;

  // By way of memo when given (a reader's visit: no pre-image kept).
  TIndexPageHandle ReadPage(std::int32_t number, TBufferMemo* memo = nullptr);
  // The leaf page of the number, by way of the memo of the current leaf where it still holds:
  // a walk's steps find their leaf without a lookup. Checks nothing of the page.
  TIndexPageHandle RecallLeaf(std::int32_t number);
  void CountRank();
  void DescendToRank(std::int32_t rank);
  // The first key not below the key over length, its leaf pinned, found in one descent; with
  // every key below, the last key (its Rank then one above it). Without count_rank the descent
  // adds up no subtree counts and Rank is kRankUnknown. Requires: the index holds keys.
  struct TKeySpot;
  TKeySpot LocateKey(const std::uint8_t* key, std::int32_t length, bool count_rank);
  // Stands on the key of the list position, found in the tree.
  void StandOnVisible(std::int32_t position);
  // The list position of the current key, or of the first visible key above it (not exact).
  std::int32_t VisiblePosition(bool& exact) const;
  void MoveVisibleBy(std::int32_t n);
  bool SeekVisible(const std::uint8_t* key, std::int32_t length, bool nearest);
  // The leaf of the number by way of its memo, unpinned: valid until the next request to the
  // cache (a walk's step reads it at once). Checks nothing of the page.
  TPage& VisitLeaf(std::int32_t number);
  // The leaf of a noted removal's gap while no key has changed since (unpinned, as VisitLeaf);
  // nullptr otherwise. just_removed: asked right after the removal, whose descent has just
  // used the leaf.
  TPage* GapLeaf(bool just_removed);
  // Seek's nearest spot for the current key just removed, without a list or range: the key
  // after the gap, ranked as the removed one was. False, changing nothing, where the gap does
  // not show it (a descent finds it then).
  bool StandAfterGap();
  // The list position p holds the current key: later moves need not search the list for it.
  void NoteVisiblePosition(std::int32_t position);
  // Forgets what was noted about the current key (a new one, or the tree changed under it).
  void ForgetNotes();
  // Takes the leaf entry as the current key.
  void StandOn(std::int32_t page, std::int32_t entry, std::int32_t rank);
  void StandOn(TIndexPageHandle& leaf, std::int32_t entry, std::int32_t rank);
  void StandOn(TPage& leaf, std::int32_t entry, std::int32_t rank);
  // StandOn for the leaf the memo holds, found through VisitLeaf and checked by the caller: a
  // leaf page, entry among its entries.
  void TakeEntryOfLeaf(TPage& leaf, std::int32_t entry, std::int32_t rank);
  // The leaf of the current entry while it still holds that entry (the tree may have changed),
  // unpinned as VisitLeaf; nullptr otherwise.
  TPage* CurrentLeaf();
  // A step of n (1 or -1) from a current entry the page still holds; false otherwise, the
  // position then for a descent to set.
  bool StepAlongLeaf(std::int32_t n);
  // Moves from the current entry (forward for n > 0, else back) to the first key not below the
  // full key, where the current leaf or its neighbour that way shows it; false otherwise, the
  // position unchanged for a descent to set.
  bool StepAlongLeafTo(const std::uint8_t* key, std::int32_t n);
  // SetVisibleKeys where a list is given or was held.
  void TakeVisibleKeys(const TVisibleKeys* keys);

  TIndexFile& file_;
  const TKeyLayout& layout_;
  TPosition here_;
  bool range_active_ = false;
  std::vector<std::uint8_t> range_start_;  // empty: no bound
  std::vector<std::uint8_t> range_end_;
  std::int32_t range_first_ = 0;
  std::int32_t range_last_ = 0;
  const TVisibleKeys* visible_ = nullptr;
  std::uint64_t visible_generation_ = 0;
  // The tree's key count behind the bounds, and the index file's key changes and header
  // change count when it was taken (Valid false: the bounds came from a list or a range).
  struct TRangeCount {
    bool Valid = false;
    std::int32_t Total = 0;
    std::uint64_t KeyChanges = 0;
    std::uint32_t ChangeCount = 0;
  };
  TRangeCount counted_;
  // Where the current key stood before its removal (Page 0: no removal noted), valid while
  // the index file's key-change count is KeyChanges.
  struct TRemovedAt {
    std::int32_t Page = 0;
    std::int32_t Entry = 0;
    std::uint64_t KeyChanges = 0;
  };
  TRemovedAt removed_at_;
  // The cached buffer of the leaf the navigator last stood on; its bytes are checked again on
  // use, for the tree may have changed under them.
  TBufferMemo leaf_;
  // The cached buffer of the root page last counted from (TotalKeys).
  TBufferMemo root_;
  // The current key's position in the visible list of that generation (0: to be searched).
  std::int32_t visible_at_ = 0;
  std::uint64_t visible_at_generation_ = 0;
};

}  // namespace dbe
