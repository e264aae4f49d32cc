// Removal from the B+-tree: a leaf keeps its entries until it is empty and then leaves the
// tree; an inner page below half its capacity merges with, or takes entries from, the sibling
// under the same parent; a root left with one child hands the root over to it.
#include <algorithm>
#include <vector>

#include "dbengine/core/btree/index_page_entries.h"
#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_page_search.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

TIndexTree::TKeyGap TIndexTree::DeleteKey(const std::uint8_t* key,
                                          const TIndexLeafEntry& seen_at,
                                          std::int32_t record_number, TDescentHint* hint) {
  // One descent: the counts on the path shrink on the way down and its leaf, still pinned, is
  // where the key leaves. An absent key (damaged pages) takes its counts back first.
  const std::int32_t root = RootPage();
  if (root == 0) file_.RaiseCorrupt();
  std::int32_t level = 0;
  const TPageSearchKey search_key(layout_, key, KeyLength());
  TIndexPageHandle leaf =
      DescendWith(0, root, search_key, TCountChange::kDecrement, level, nullptr, hint);
  // An entry of the descent's own leaf that holds the key and its record is the one the
  // search would find: the keys of one index are unique (a non-unique one's end in the
  // RecordID).
  const bool seen_here = seen_at.Page == leaf.Number() && seen_at.Entry >= 1 &&
                         seen_at.Entry <= leaf->EntryCount() &&
                         leaf->GetReference(seen_at.Entry) == record_number &&
                         CompareEntry(*leaf, seen_at.Entry, search_key) == 0;
  // Keys removed in their own order (a walk's, or a secondary index's keys in the order of
  // the RecordIDs they end in) mostly take the first entry of their leaf: one comparison there
  // before the search.
  const bool first_here = !seen_here && leaf->EntryCount() >= 1 &&
                          leaf->GetReference(1) == record_number &&
                          CompareEntry(*leaf, 1, search_key) == 0;
  const TPageSearch hit = seen_here    ? TPageSearch{seen_at.Entry, true}
                          : first_here ? TPageSearch{1, true}
                                       : SearchPageExact(*leaf, search_key);
  const std::int32_t position = hit.Entry;
  if (!hit.Found) {
    ChangePathCounts(0, level, TCountChange::kIncrement);
    file_.RaiseCorrupt();
  }
  // A leaf keeps its entries until it is empty (no merges), so the spot is known before.
  TKeyGap gap;
  if (leaf->EntryCount() > 1) {
    gap = {leaf.Number(), position};
  } else if (leaf->NextPage() != 0) {
    gap = {leaf->NextPage(), 1};
  }
  RemoveAt(level, leaf, position);
  return gap;
}

void TIndexTree::RemoveAt(std::int32_t level, std::int32_t position) {
  TIndexPageHandle page = ReadPage(path_[level].Page);
  RemoveAt(level, page, position);
}

void TIndexTree::RemoveAt(std::int32_t level, TIndexPageHandle& page, std::int32_t position) {
  // A descent hands its leaf on with no image taken. Only the side of the page that moves
  // over the removed entry changes: the copy holds that side (a page left empty changes
  // nothing but its header).
  const TPage::TDataRange changes = page->RemoveChanges(position);
  file_.KeepImageRange(*page, changes.From, changes.To);
  file_.NoteKeyChange();
  page->UpdateCompression(position, false, false);
  page->DeleteEntry(position);
  path_[level].Position = position;
  if (page->EntryCount() == 0) {
    FreeEmptyPage(level, page);
    return;
  }
  // The page stays pinned while the separators above take its first key.
  if (position == 1 && level > 0) TakeNewFirstKeyAbove(level, page->GetEntryKey(1));
  if (IsInnerPageType(page->PageType())) {
    if (level == 0) {
      if (page->EntryCount() == 1) ShrinkRoot(page);
    } else if (page->EntryCount() * 2 < page->Capacity()) {
      RebalanceInner(level, page);
    }
  }
}

// The descent left each parent's buffer in the path, and the cache mostly holds it there
// still: the parent changes in place without a lookup or a handle. A parent already on the
// dirty list (its count changed on the way down) stays there; one that is not joins it as a
// handle's release would add it. A parent the cache let go is taken by UpdateSeparators.
void TIndexTree::TakeNewFirstKeyAbove(std::int32_t level, const std::uint8_t* first_key) {
  for (; level > 0; --level) {
    const TPathStep& step = path_[level - 1];
    TBuffer* held = file_.StillHeld({step.Buffer, step.Page, step.Generation});
    if (held == nullptr) {
      UpdateSeparators(level, first_key);
      return;
    }
    TPage& parent = *static_cast<TPage*>(held);
    CheckSearchable(parent);
    file_.KeepImage(parent);
    parent.SetEntryKey(step.Position, first_key);
    if (!parent.Queued) {
      parent.Pin();
      file_.ReleaseBuffer(&parent);
    }
    if (step.Position != 1) return;
  }
}

void TIndexTree::Unlink(TPage& page) {
  if (page.PrevPage() != 0) {
    TIndexPageHandle prior(file_, Index(), page.PrevPage());
    prior->SetNextPage(page.NextPage());
  }
  if (page.NextPage() != 0) {
    TIndexPageHandle next(file_, Index(), page.NextPage());
    next->SetPrevPage(page.PrevPage());
  }
}

void TIndexTree::FreeEmptyPage(std::int32_t level, TIndexPageHandle& page) {
  if (level == 0) {
    file_.PutFreePage(*page);
    file_.SetRootPage(layout_.IndexNumber(), 0);
    return;
  }
  Unlink(*page);
  file_.PutFreePage(*page);
  RemoveAt(level - 1, path_[level - 1].Position);
}

void TIndexTree::ShrinkRoot(TIndexPageHandle& root) {
  TIndexPageHandle child = ReadPage(root->GetReference(1));
  child->SetPageType(IsLeafPageType(child->PageType()) ? kRootLeafPage : kRootPage);
  child->SetPrevPage(0);
  child->SetNextPage(0);
  file_.SetRootPage(layout_.IndexNumber(), child.Number());
  file_.PutFreePage(*root);
}

void TIndexTree::SetSeparator(std::int32_t level, std::int32_t position, TPage& child) {
  TIndexPageHandle parent = ReadPage(path_[level].Page);
  parent->SetEntryKey(position, child.GetEntryKey(1));
  parent->SetCount(position, child.TotalKeys());
}

// The sibling is the neighbour under the same parent: the prior one unless the page is its
// parent's first child. A page that is its parent's only child stays as it is.
void TIndexTree::RebalanceInner(std::int32_t level, TIndexPageHandle& page) {
  const std::int32_t parent_level = level - 1;
  const std::int32_t position = path_[parent_level].Position;
  std::int32_t sibling_position = 0;
  std::int32_t sibling_number = 0;
  {
    TIndexPageHandle parent = ReadPage(path_[parent_level].Page);
    if (parent->EntryCount() < 2) return;
    sibling_position = position > 1 ? position - 1 : position + 1;
    sibling_number = parent->GetReference(sibling_position);
  }
  const bool sibling_is_prior = sibling_position < position;
  if (sibling_number != (sibling_is_prior ? page->PrevPage() : page->NextPage())) {
    file_.RaiseCorrupt();
  }
  TIndexPageHandle sibling = ReadPage(sibling_number);
  if (!IsInnerPageType(sibling->PageType())) file_.RaiseCorrupt();
  file_.KeepImage(*page);  // a merge or share changes it throughout

  const std::int32_t total = page->EntryCount() + sibling->EntryCount();
  if (total < page->Capacity()) {
    // Merge into the sibling; the emptied page leaves the level and the parent.
    AddPageEntries(*sibling, CopyPageEntries(*page, 1, page->EntryCount()), !sibling_is_prior);
    Unlink(*page);
    file_.PutFreePage(*page);
    SetSeparator(parent_level, sibling_position, *sibling);
    RemoveAt(parent_level, position);
    return;
  }
  // Share the entries: the sibling keeps the larger half.
  TPage& left = sibling_is_prior ? *sibling : *page;
  TPage& right = sibling_is_prior ? *page : *sibling;
  std::vector<std::uint8_t> entries = CopyPageEntries(left, 1, left.EntryCount());
  const std::vector<std::uint8_t> right_entries = CopyPageEntries(right, 1, right.EntryCount());
  entries.insert(entries.end(), right_entries.begin(), right_entries.end());
  const std::int32_t larger = (total + 1) / 2;
  const std::int32_t left_count = sibling_is_prior ? larger : total - larger;
  const std::size_t split = entries.size() / total * left_count;
  SetPageEntries(left, std::vector<std::uint8_t>(entries.begin(), entries.begin() + split));
  SetPageEntries(right, std::vector<std::uint8_t>(entries.begin() + split, entries.end()));
  SetSeparator(parent_level, std::min(position, sibling_position), left);
  SetSeparator(parent_level, std::max(position, sibling_position), right);
}

}  // namespace dbe
