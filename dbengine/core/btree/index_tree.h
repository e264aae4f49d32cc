// The B+-tree of one index in the index file: exact lookup, insertion with page splits and new
// roots, removal with merges, redistribution and shrinking roots, the separators and subtree
// key counts that keep record numbers computable, and the consistency tests of verification.
// Page layout: index_page_layout.h; keys and their order: key_layout.h.
//
// Every inner entry holds the first key of its child and, unless the index keeps no
// statistics, the number of keys below it. Leaves are chained with their siblings of the same
// level. A descent is at most kMaxTreeDepth levels deep; a deeper one means damaged pages.
//
// Requires for every operation: the caller holds the table's write (or, for the lookups and
// tests, read) lock and the index file's definitions are loaded. Changed pages stay in the
// file's cache until the table flushes; a failure leaves the pages changed so far there and
// the caller's write fails as a whole.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_page_search.h"
#include "dbengine/core/btree/key_layout.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_page.h"

namespace dbe {

class TIndexFile;
class TPage;

inline constexpr std::int32_t kMaxTreeDepth = 64;

// A place among an index's leaf entries (Page 0: none); the tree may have changed since.
struct TIndexLeafEntry {
  std::int32_t Page = 0;
  std::int32_t Entry = 0;
};

class TIndexTree {
 public:
  // The tree of the layout's index; both must outlive this object.
  TIndexTree(TIndexFile& file, const TKeyLayout& layout);

  // True when the exact key is in the index.
  bool KeyExists(const std::uint8_t* key);
  // The key with its record number.
  void InsertKey(const std::uint8_t* key, std::int32_t record_number);
  // The same unless the index already holds the exact key: then false, and nothing changes.
  // One descent serves the test and the insert.
  bool InsertNewKey(const std::uint8_t* key, std::int32_t record_number);
  // Inserts the key after the last one without searching a page, when it sorts after every key
  // in the index; false (nothing changed) when the index is empty or the key does not sort last.
  // The tree comes out exactly as InsertKey leaves it.
  bool AppendLastKey(const std::uint8_t* key, std::int32_t record_number);
  // The same for keys that come one after another in ascending order: the path a key took
  // stays pinned for the next, so that a run of appends descends once per leaf, not per key.
  // The path is taken again whenever a key of the file changed otherwise or a page split.
  // Requires: ReleaseKeptPath (or the tree's end) before the index file is flushed, since a
  // page changed while pinned joins the file's dirty list only when it is released.
  bool AppendNextKey(const std::uint8_t* key, std::int32_t record_number);
  void ReleaseKeptPath() { kept_path_.clear(); }
  // Where a removed key stood: the leaf and entry that now hold the key after it (an entry one
  // past the leaf's last when none there does), or entry 1 of the next leaf when its own leaf
  // left the tree; Page 0 when the key was the last of the index.
  using TKeyGap = TIndexLeafEntry;
  // The entries a removal took on its way down, root first, kept by the caller for the next
  // removal: keys removed in order mostly take the same ones. Only a guess: an entry is taken
  // again where the key still falls between it and the next, else the page is searched.
  struct TDescentHint {
    static constexpr std::int32_t kLevels = 8;  // deeper inner levels are searched
    std::array<std::int32_t, kLevels> Positions{};
    std::int32_t Levels = 0;  // of Positions, those noted
  };
  // 8965 when the key is not in the index. While seen_at still holds the key with the
  // record_number, the leaf is not searched for it; with a hint, the inner pages are not
  // searched where the hint holds, and the hint takes this descent's entries.
  TKeyGap DeleteKey(const std::uint8_t* key, const TIndexLeafEntry& seen_at = {},
                    std::int32_t record_number = 0, TDescentHint* hint = nullptr);
  // 8965 when the old key is absent; else the old key goes and the new one comes, the tree
  // coming out as DeleteKey and InsertKey leave it. One descent serves both keys down to where
  // their ways part, and the counts above that stay as they are. With a hint, the old key's
  // descent takes it as DeleteKey does, and the hint takes that descent's entries.
  void ReplaceKey(const std::uint8_t* old_key, const std::uint8_t* new_key,
                  std::int32_t record_number, TDescentHint* hint = nullptr);

  // The key is present exactly, points at the record, and every separator on its way equals
  // the first key of the child it leads to.
  bool VerifyKeyEntry(const std::uint8_t* key, std::int32_t record_number);
  // The subtree below the page is consistent: readable, non-empty pages, a first key equal to
  // first_key when given, leaf references in 1..record_slots, separators equal to their
  // children's first keys, keys in order, and (unless the index keeps no statistics) a key
  // count equal to expected_count. A page met twice fails, so damaged links cannot loop.
  bool VerifyIndexPage(std::int32_t page_number, const std::uint8_t* first_key,
                       std::int32_t expected_count, std::int32_t record_slots);

  // Puts every page of the tree on the free-page list, children before their parent, and
  // empties the index. A page met twice or a descent past kMaxTreeDepth gives 8965.
  void FreeAllPages();

  std::int32_t RootPage() const;
  // Keys in the index, from the root's counts (0 when empty). Requires: the index keeps counts.
  std::int32_t TotalKeys();

 private:
  // Written by each descent before anything reads it: a tree made per key clears nothing.
  struct TPathStep {
    std::int32_t Page;
    std::int32_t Position;  // the entry taken at this level (1-based)
    // Where the descent found the page, as a memo (TBufferMemo) without its number: a change
    // above the leaf takes the page again without a lookup while the cache still holds it.
    // Null where no descent passed.
    TBuffer* Buffer;
    std::uint64_t Generation;
  };
  enum class TCountChange { kNone, kIncrement, kDecrement };
  // A second key a descent follows while its way is the descent's own: Level is the first level
  // where the two part (the leaf's when they never do; -1 until known), and Position the entry
  // the second key takes there.
  struct TParting {
    const TPageSearchKey* Key;
    std::int32_t Level;
    std::int32_t Position;
  };

  std::uint8_t Index() const;
  std::int32_t KeyLength() const { return layout_.KeySize(); }
  int Compare(const std::uint8_t* a, const std::uint8_t* b) const {
    return layout_.CompareKeys(a, b, layout_.KeySize());
  }
  TIndexPageHandle ReadPage(std::int32_t number);
  // The same for a page whose counts alone may change (ChangeCount): a running write operation
  // keeps a few bytes of it then instead of its copy. Whoever changes more takes the copy
  // first (TBufferedFile::KeepImage).
  TIndexPageHandle ReadPageForCounts(std::int32_t number);
  // The page of the path's level, to change: by way of the descent's memo where it still
  // answers, its image kept as ReadPage keeps it.
  TIndexPageHandle ReadPathPage(std::int32_t level);
  // 8965 for a page no search can go on in.
  void CheckSearchable(const TPage& page) const;
  // Inserts the key; with refuse_existing, false when it is there already (nothing changed).
  bool Insert(const std::uint8_t* key, std::int32_t record_number, bool refuse_existing);
  // True when the inner page's entry at position is the one SearchInner finds for the key.
  // Inline: a descent with a hint, and each level of a replacement, asks it.
  bool LeadsTo(TPage& page, std::int32_t position, const TPageSearchKey& key) const {
    // The search takes the last entry whose key is not above the key, and the first when every
    // one is: the entry holds when its own key is not above (or it is the first) and the next
    // one's is above (or it is the last).
    const std::int32_t count = page.EntryCount();
    if (position < 1 || position > count) return false;
    if (position > 1 && CompareEntry(page, position, key) > 0) return false;
    return position == count || CompareEntry(page, position + 1, key) > 0;
  }
  // The hinted entry of an inner page where the key falls under it, else the entry after it
  // where the key falls there (keys met in order cross to the next child), else 0.
  // Inline: a descent with a hint asks it on every inner level.
  std::int32_t HintedEntry(TPage& page, std::int32_t position, const TPageSearchKey& key) const {
    // As LeadsTo, each entry's key compared once: the hinted one not above the key (or the
    // first), then the first of the next two above it (or none after).
    const std::int32_t count = page.EntryCount();
    if (position < 1 || position > count) return 0;
    if (position > 1 && CompareEntry(page, position, key) > 0) return 0;
    for (const std::int32_t taken : {position, position + 1}) {
      if (taken == count || CompareEntry(page, taken + 1, key) > 0) return taken;
    }
    return 0;
  }
  // Descends from the page number at the level start (0: the root) to the leaf for the key,
  // prepared for the page searches (the caller may go on using it), storing the path and the
  // leaf's level; the leaf comes back pinned, so that the search, insert or removal there reads
  // it no more. The count of each entry taken changes as change says; with parting, only from
  // the level where the keys part on.
  // With a hint, an inner level takes the hint's entry where the key falls under it (the entry
  // the search would find), and the hint takes the entries of this descent.
  // Inline: each caller names its change, and the choice of Descend folds away.
  TIndexPageHandle DescendWith(std::int32_t start, std::int32_t number, const TPageSearchKey& key,
                               TCountChange change, std::int32_t& level, TParting* parting,
                               TDescentHint* hint = nullptr) {
    using enum TCountChange;
    if (parting != nullptr) {
      if (change == kNone) return Descend<kNone, true>(start, number, key, level, parting, hint);
      if (change == kIncrement) {
        return Descend<kIncrement, true>(start, number, key, level, parting, hint);
      }
      return Descend<kDecrement, true>(start, number, key, level, parting, hint);
    }
    if (change == kNone) return Descend<kNone, false>(start, number, key, level, nullptr, hint);
    if (change == kIncrement) {
      return Descend<kIncrement, false>(start, number, key, level, nullptr, hint);
    }
    return Descend<kDecrement, false>(start, number, key, level, nullptr, hint);
  }
  // DescendWith for one kind of descent (the change, and whether a parting key comes along),
  // so that no level tests what the descent is. Requires: parting given exactly when kParted.
  // Made for every kind in index_tree.cpp.
  template <TCountChange kChange, bool kParted>
  TIndexPageHandle Descend(std::int32_t start, std::int32_t number, const TPageSearchKey& key,
                           std::int32_t& level, TParting* parting, TDescentHint* hint);
  // Each count on the path from the level from to the level to (not included) grows
  // (kIncrement) or shrinks (kDecrement) by one.
  void ChangePathCounts(std::int32_t from, std::int32_t to, TCountChange change);
  // Inline: every inner level of a descent that changes a count comes here.
  void ChangeCount(TPage& page, std::int32_t position, TCountChange change) {
    if (change == TCountChange::kNone) return;
    // A page with no counts keeps them unchanged: nothing to keep either.
    const std::int32_t offset = page.CountOffset(position);
    if (offset < 0) return;
    // An operation that keeps no pre-images (one inside a transaction) needs no call to say so.
    if (file_.TakingPreImages()) file_.KeepBytes(page, offset, 4);
    if (change == TCountChange::kIncrement) {
      page.IncCount(position);
    } else {
      page.DecCount(position);
    }
  }
  // The entry of an inner page whose key is the greatest not above the key (1 when all are).
  std::int32_t SearchInner(TPage& page, const std::uint8_t* key) const;
  // The last leaf entry not above the key, or 0; exact tells whether it equals the key.
  std::int32_t SearchLeaf(TPage& page, const std::uint8_t* key, bool& exact) const;

  // Puts the key into the level's leaf, pinned by the caller, after the entry at position
  // (0: first), keeping the leaf's image from there on first.
  void InsertInLeaf(std::int32_t level, TIndexPageHandle& leaf, std::int32_t position,
                    const std::uint8_t* key, std::int32_t record_number);
  // The entry at position of the level's leaf, pinned by the caller, gives way to the key, which
  // belongs in the same leaf: the leaf comes out as RemoveAt and InsertInLeaf leave it, but a
  // plain leaf moves the entries of one side of the two places only (TPage::MoveEntry), and
  // keeps only those first.
  void MoveInLeaf(std::int32_t level, TIndexPageHandle& leaf, std::int32_t position,
                  const TPageSearchKey& key, std::int32_t record_number);
  // Puts an entry into the page of the level at the 0-based position and splits upwards.
  void InsertAt(std::int32_t level, std::int32_t position, const std::uint8_t* key,
                std::int32_t reference, std::int32_t count);
  // The same into the level's page, already pinned by the caller.
  void InsertAt(std::int32_t level, TIndexPageHandle& page, std::int32_t position,
                const std::uint8_t* key, std::int32_t reference, std::int32_t count);
  void Split(std::int32_t level, TIndexPageHandle& page);
  void BalanceCompressedHalves(TPage& left, TPage& right);
  void GrowRoot(TIndexPageHandle& left, TIndexPageHandle& right);
  // The separators above the level take the key while it is the first entry of its page.
  void UpdateSeparators(std::int32_t level, const std::uint8_t* first_key);
  // The same after a removal, by way of the parents the descent left in the path.
  void TakeNewFirstKeyAbove(std::int32_t level, const std::uint8_t* first_key);

  void RemoveAt(std::int32_t level, std::int32_t position);
  // The same from the level's page, already pinned by the caller.
  void RemoveAt(std::int32_t level, TIndexPageHandle& page, std::int32_t position);
  void FreeEmptyPage(std::int32_t level, TIndexPageHandle& page);
  void RebalanceInner(std::int32_t level, TIndexPageHandle& page);
  void ShrinkRoot(TIndexPageHandle& root);
  void Unlink(TPage& page);
  void SetSeparator(std::int32_t level, std::int32_t position, TPage& child);

  void FreeSubtree(std::int32_t page_number, std::int32_t depth, std::vector<bool>& visited);
  bool VerifySubtree(std::int32_t page_number, const std::uint8_t* first_key,
                     std::int32_t expected_count, std::int32_t record_slots, std::int32_t depth,
                     std::vector<bool>& visited, std::vector<std::uint8_t>& last_key,
                     bool& has_last_key);

  TIndexFile& file_;
  const TKeyLayout& layout_;
  std::array<TPathStep, kMaxTreeDepth> path_;
  // AppendNextKey's pinned path, root first, and the file's key changes when it was kept.
  std::vector<TIndexPageHandle> kept_path_;
  std::uint64_t kept_key_changes_ = 0;
};

}  // namespace dbe
