#include "dbengine/core/btree/index_tree.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/btree/index_page_entries.h"
#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_page_search.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

TIndexTree::TIndexTree(TIndexFile& file, const TKeyLayout& layout)
    : file_(file), layout_(layout) {}

std::uint8_t TIndexTree::Index() const {
  return static_cast<std::uint8_t>(layout_.IndexNumber());
}

std::int32_t TIndexTree::RootPage() const { return file_.GetRootPage(layout_.IndexNumber()); }

TIndexPageHandle TIndexTree::ReadPage(std::int32_t number) {
  TIndexPageHandle page(file_, Index(), number);
  CheckSearchable(*page);
  return page;
}

TIndexPageHandle TIndexTree::ReadPageForCounts(std::int32_t number) {
  TIndexPageHandle page = TIndexPageHandle::ReadKeepingNothing(file_, Index(), number);
  CheckSearchable(*page);
  return page;
}

TIndexPageHandle TIndexTree::ReadPathPage(std::int32_t level) {
  const TPathStep& step = path_[level];
  TBufferMemo memo{step.Buffer, step.Page, step.Generation};
  // The image is kept here either way: a page read past the memo needs no copy of its own.
  TIndexPageHandle page = TIndexPageHandle::RecallKeepingNothing(file_, Index(), step.Page, memo);
  CheckSearchable(*page);
  file_.KeepImage(*page);
  return page;
}

void TIndexTree::CheckSearchable(const TPage& page) const {
  // A search over an empty page, or a page of another kind, cannot go on.
  if (page.EntryCount() == 0 || page.PageType() > kRootLeafPage) file_.RaiseCorrupt();
}

std::int32_t TIndexTree::TotalKeys() {
  const std::int32_t root = RootPage();
  if (root == 0) return 0;
  return ReadPage(root)->TotalKeys();
}

// --- Searches inside one page -----------------------------------------------------------------

std::int32_t TIndexTree::SearchInner(TPage& page, const std::uint8_t* key) const {
  return SearchPageExact(page, layout_, key, KeyLength()).Entry;
}

std::int32_t TIndexTree::SearchLeaf(TPage& page, const std::uint8_t* key, bool& exact) const {
  const TPageSearch hit = SearchPageExact(page, layout_, key, KeyLength());
  exact = hit.Found;
  return hit.Entry;
}

template <TIndexTree::TCountChange kChange, bool kParted>
TIndexPageHandle TIndexTree::Descend(std::int32_t start, std::int32_t number,
                                     const TPageSearchKey& key, std::int32_t& leaf_level,
                                     TParting* parting, TDescentHint* hint) {
  // The index's memos, a level each from the root down; past them a memo of the loop's own
  // serves, so that every level finds its page one way.
  TBufferMemo* const memos = file_.DescentMemos(layout_.IndexNumber());
  TBufferMemo spare_memo;
  // Nothing on the way begins or ends an operation: whether a count keeps its bytes first is
  // asked once.
  const bool keep_count_bytes = kChange != TCountChange::kNone && file_.TakingPreImages();
  constexpr std::int32_t kCountStep = kChange == TCountChange::kIncrement ? 1 : -1;
  // The level is the loop's own, given back at the leaf: a reference the compiler must
  // assume any store may change would be read again after each.
  for (std::int32_t level = start;; ++level) {
    if (level == kMaxTreeDepth) file_.RaiseCorrupt();
    TBufferMemo& level_memo = memos != nullptr && level < TIndexFile::kDescentMemoLevels
                                  ? memos[level]
                                  : spare_memo;
    // Unpinned: nothing below asks the cache for another page before the page is done with,
    // and only the leaf goes back to the caller, pinned then.
    TPage& page = TIndexPageHandle::Visit(file_, Index(), number, level_memo);
    const std::uint8_t type = page.PageType();
    // An empty page, a page of another kind, a root below the top or another page at the top
    // cannot go on.
    if (page.EntryCount() == 0 || type > kRootLeafPage ||
        (level == 0) != (type == kRootPage || type == kRootLeafPage)) {
      file_.RaiseCorrupt();
    }
    if (IsLeafPageType(type)) {
      path_[level] = {number, 0, nullptr, 0};
      if constexpr (kParted) {
        if (parting->Level < 0) parting->Level = level;
      }
      if (hint != nullptr) hint->Levels = std::min(level, TDescentHint::kLevels);
      leaf_level = level;
      // A caller that changes it keeps its image first.
      return TIndexPageHandle::Pinning(file_, page);
    }
    const std::int32_t hinted =
        hint != nullptr && level < hint->Levels
            ? HintedEntry(page, hint->Positions[static_cast<std::size_t>(level)], key)
            : 0;
    // Keys that come in as they ascend (counters, RecordIDs) go past the last entry of every
    // page on their way: one comparison here saves the search's call.
    const std::int32_t last = page.EntryCount();
    const std::int32_t position =
        hinted != 0 ? hinted
        : kChange == TCountChange::kIncrement && CompareEntry(page, last, key) <= 0
            ? last
            : SearchPageExact(page, key).Entry;  // at least 1
    if (hint != nullptr && level < TDescentHint::kLevels) {
      hint->Positions[static_cast<std::size_t>(level)] = position;
    }
    path_[level] = {number, position, &page, file_.Generation()};
    number = page.GetReference(position);
    if constexpr (kParted) {
      if (parting->Level < 0) {
        // While both keys lie below the same entry, one leaving and one coming keep its count.
        // Mostly the second key goes the same way: two comparisons tell, a search else.
        const std::int32_t other = LeadsTo(page, position, *parting->Key)
                                       ? position
                                       : SearchPageExact(page, *parting->Key).Entry;
        if (other == position) continue;
        parting->Level = level;
        parting->Position = other;
      }
    }
    if constexpr (kChange != TCountChange::kNone) {
      // A page with no counts keeps them unchanged: nothing to keep either.
      const std::int32_t offset = page.CountOffset(position);
      if (offset < 0) continue;
      if (keep_count_bytes) file_.KeepBytes(page, offset, 4);
      page.StepCountAt(offset, kCountStep);
      // Changed unpinned: it joins the dirty list as a handle's release would add it.
      if (!page.Queued) {
        page.Pin();
        file_.ReleaseBuffer(&page);
      }
    }
  }
}

// Every kind DescendWith chooses from.
template TIndexPageHandle TIndexTree::Descend<TIndexTree::TCountChange::kNone, false>(
    std::int32_t, std::int32_t, const TPageSearchKey&, std::int32_t&, TParting*, TDescentHint*);
template TIndexPageHandle TIndexTree::Descend<TIndexTree::TCountChange::kIncrement, false>(
    std::int32_t, std::int32_t, const TPageSearchKey&, std::int32_t&, TParting*, TDescentHint*);
template TIndexPageHandle TIndexTree::Descend<TIndexTree::TCountChange::kDecrement, false>(
    std::int32_t, std::int32_t, const TPageSearchKey&, std::int32_t&, TParting*, TDescentHint*);
template TIndexPageHandle TIndexTree::Descend<TIndexTree::TCountChange::kNone, true>(
    std::int32_t, std::int32_t, const TPageSearchKey&, std::int32_t&, TParting*, TDescentHint*);
template TIndexPageHandle TIndexTree::Descend<TIndexTree::TCountChange::kIncrement, true>(
    std::int32_t, std::int32_t, const TPageSearchKey&, std::int32_t&, TParting*, TDescentHint*);
template TIndexPageHandle TIndexTree::Descend<TIndexTree::TCountChange::kDecrement, true>(
    std::int32_t, std::int32_t, const TPageSearchKey&, std::int32_t&, TParting*, TDescentHint*);

void TIndexTree::ChangePathCounts(std::int32_t from, std::int32_t to, TCountChange change) {
  for (std::int32_t step = from; step < to; ++step) {
    TIndexPageHandle page = ReadPageForCounts(path_[step].Page);
    ChangeCount(*page, path_[step].Position, change);
  }
}

bool TIndexTree::KeyExists(const std::uint8_t* key) {
  if (RootPage() == 0) return false;
  std::int32_t level = 0;
  const TPageSearchKey search_key(layout_, key, KeyLength());
  TIndexPageHandle leaf =
      DescendWith(0, RootPage(), search_key, TCountChange::kNone, level, nullptr);
  return SearchPageExact(*leaf, search_key).Found;
}

// --- Insertion --------------------------------------------------------------------------------

void TIndexTree::InsertKey(const std::uint8_t* key, std::int32_t record_number) {
  Insert(key, record_number, false);
}

bool TIndexTree::InsertNewKey(const std::uint8_t* key, std::int32_t record_number) {
  return Insert(key, record_number, true);
}

bool TIndexTree::Insert(const std::uint8_t* key, std::int32_t record_number,
                        bool refuse_existing) {
  const std::int32_t root_page = RootPage();
  if (root_page == 0) {
    file_.NoteKeyChange();
    TIndexPageHandle root = TIndexPageHandle::Take(file_, Index());
    root->SetPageType(kRootLeafPage);
    std::int32_t position = 0;
    root->InsertEntry(key, position);
    root->SetReference(position, record_number);
    root->UpdateCompression(position, true, false);
    file_.SetRootPage(layout_.IndexNumber(), root.Number());
    return true;
  }
  // The counts on the path grow on the way down: a refused key, the rare case, takes its
  // counts back, so that a new key is not read a second time on its way. One preparation of
  // the key serves the searches of every level and of the leaf.
  const TPageSearchKey search_key(layout_, key, KeyLength());
  std::int32_t level = 0;
  TIndexPageHandle leaf =
      DescendWith(0, root_page, search_key, TCountChange::kIncrement, level, nullptr);
  // A key past the leaf's last entry, as ascending keys come, needs no search.
  const std::int32_t last = leaf->EntryCount();
  const int past_last = CompareEntry(*leaf, last, search_key);
  const TPageSearch hit =
      past_last <= 0 ? TPageSearch{last, past_last == 0} : SearchPageExact(*leaf, search_key);
  const bool exact = hit.Found;
  const std::int32_t position = hit.Entry;
  if (exact && refuse_existing) {
    ChangePathCounts(0, level, TCountChange::kDecrement);
    return false;
  }
  InsertInLeaf(level, leaf, position, key, record_number);
  return true;
}

void TIndexTree::InsertInLeaf(std::int32_t level, TIndexPageHandle& leaf, std::int32_t position,
                              const std::uint8_t* key, std::int32_t record_number) {
  // A leaf the operation has not changed yet notes the entry, which a rollback takes out again;
  // else only the side of the page that moves, and the new entry, change: the copy holds them.
  const std::optional<std::uint64_t> saved = leaf->InsertUndoState(position);
  if (!saved || !file_.KeepEntryInsert(*leaf, position + 1, *saved)) {
    const TPage::TDataRange changes = leaf->InsertChanges(position);
    file_.KeepImageRange(*leaf, changes.From, changes.To);
  }
  InsertAt(level, leaf, position, key, record_number, 1);
}

void TIndexTree::InsertAt(std::int32_t level, std::int32_t position, const std::uint8_t* key,
                          std::int32_t reference, std::int32_t count) {
  TIndexPageHandle page = ReadPage(path_[level].Page);
  InsertAt(level, page, position, key, reference, count);
}

void TIndexTree::InsertAt(std::int32_t level, TIndexPageHandle& page, std::int32_t position,
                          const std::uint8_t* key, std::int32_t reference, std::int32_t count) {
  // Every way a key comes in passes here: a leaf position noted earlier no longer holds.
  file_.NoteKeyChange();
  if (IsLeafPageType(page->PageType())) {
    // A leaf keeps no counts.
    if (position == page->EntryCount()) {
      page->AppendEntry(key, reference);
      position = page->EntryCount();
    } else {
      page->InsertLeafEntry(key, reference, position);
    }
  } else {
    page->InsertEntry(key, position);
    page->SetReference(position, reference);
    page->SetCount(position, count);
    page->UpdateCompression(position, true, false);
  }
  path_[level].Position = position;
  if (position == 1 && level > 0) UpdateSeparators(level, key);
  if (page->IsOverfull()) {
    file_.KeepImage(*page);  // a split changes the page throughout
    Split(level, page);
  }
}

// The key is read in place: it is the caller's or lies in the pinned page of the level, never
// in a parent this changes.
void TIndexTree::UpdateSeparators(std::int32_t level, const std::uint8_t* first_key) {
  for (; level > 0; --level) {
    const TPathStep& parent_step = path_[level - 1];
    TIndexPageHandle parent = ReadPathPage(level - 1);
    parent->SetEntryKey(parent_step.Position, first_key);
    if (parent_step.Position != 1) return;
  }
}

void TIndexTree::Split(std::int32_t level, TIndexPageHandle& page) {
  const std::int32_t total = page->EntryCount();
  const std::int32_t keep = (total + 1) / 2;
  const bool leaf = IsLeafPageType(page->PageType());
  const bool was_root = page->PageType() == kRootPage || page->PageType() == kRootLeafPage;
  if (was_root && level != 0) file_.RaiseCorrupt();

  TIndexPageHandle added = TIndexPageHandle::Take(file_, Index());
  added->SetPageType(leaf ? kLeafPage : kInnerPage);
  page->SetPageType(leaf ? kLeafPage : kInnerPage);
  SplitPageEntries(*page, keep + 1, *added);
  if (leaf && IsCompressedLeaf(page->Format(), kLeafPage)) BalanceCompressedHalves(*page, *added);

  const std::int32_t old_next = page->NextPage();
  added->SetPrevPage(page.Number());
  added->SetNextPage(old_next);
  page->SetNextPage(added.Number());
  if (old_next != 0) {
    TIndexPageHandle next(file_, Index(), old_next);
    next->SetPrevPage(added.Number());
  }

  if (was_root) {
    GrowRoot(page, added);
    return;
  }
  const TPathStep& parent_step = path_[level - 1];
  {
    TIndexPageHandle parent = ReadPage(parent_step.Page);
    parent->SetCount(parent_step.Position, page->TotalKeys());
  }
  const std::vector<std::uint8_t> first_key = CopyPageEntries(*added, 1, 1);
  InsertAt(level - 1, parent_step.Position, first_key.data(), added.Number(),
           added->TotalKeys());
}

void TIndexTree::BalanceCompressedHalves(TPage& left, TPage& right) {
  // Each move shifts one entry across; more moves than entries cannot help.
  const std::int32_t limit = left.EntryCount() + right.EntryCount();
  for (std::int32_t moves = 0; moves < limit; ++moves) {
    if (left.IsOverfull() && !right.IsOverfull() && left.EntryCount() > 1) {
      const std::int32_t last = left.EntryCount();
      AddPageEntries(right, CopyPageEntries(left, last, 1), true);
      TruncatePageEntries(left, last - 1);
    } else if (right.IsOverfull() && !left.IsOverfull() && right.EntryCount() > 1) {
      AddPageEntries(left, CopyPageEntries(right, 1, 1), false);
      SetPageEntries(right, CopyPageEntries(right, 2, right.EntryCount() - 1));
    } else {
      break;
    }
  }
  if (left.IsOverfull() || right.IsOverfull()) file_.RaiseCorrupt();
}

void TIndexTree::GrowRoot(TIndexPageHandle& left, TIndexPageHandle& right) {
  TIndexPageHandle root = TIndexPageHandle::Take(file_, Index());
  root->SetPageType(kRootPage);
  const std::vector<std::uint8_t> left_key = CopyPageEntries(*left, 1, 1);
  const std::vector<std::uint8_t> right_key = CopyPageEntries(*right, 1, 1);
  std::int32_t position = 0;
  root->InsertEntry(left_key.data(), position);
  root->SetReference(position, left.Number());
  root->SetCount(position, left->TotalKeys());
  root->InsertEntry(right_key.data(), position);
  root->SetReference(position, right.Number());
  root->SetCount(position, right->TotalKeys());
  root->UpdateCompression(position, true, false);
  file_.SetRootPage(layout_.IndexNumber(), root.Number());
}

}  // namespace dbe
