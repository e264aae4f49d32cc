#include "dbengine/core/btree/index_navigator.h"

#include <algorithm>
#include <cstring>

#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/btree/index_page_search.h"
#include "dbengine/core/btree/index_tree.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_page_layout.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

TIndexNavigator::TIndexNavigator(TIndexFile& file, const TKeyLayout& layout)
    : file_(file), layout_(layout) {
  here_.Key.assign(static_cast<std::size_t>(layout.KeySize()), 0);
  RecalcRange();
}

TIndexPageHandle TIndexNavigator::ReadPage(std::int32_t number, TBufferMemo* memo) {
  const auto index = static_cast<std::uint8_t>(layout_.IndexNumber());
  TIndexPageHandle page = memo != nullptr ? TIndexPageHandle::Recall(file_, index, number, *memo)
                                          : TIndexPageHandle(file_, index, number);
  if (page->EntryCount() == 0 || page->PageType() > kRootLeafPage) file_.RaiseCorrupt();
  return page;
}

TIndexPageHandle TIndexNavigator::RecallLeaf(std::int32_t number) {
  return TIndexPageHandle::Recall(file_, static_cast<std::uint8_t>(layout_.IndexNumber()), number,
                                  leaf_);
}

// Asked after every row written (RecalcRange): the root comes by way of its memo, a reader's
// visit that keeps no pre-image and takes no lookup while the cache still holds it.
std::int32_t TIndexNavigator::TotalKeys() {
  const std::int32_t root = file_.GetRootPage(layout_.IndexNumber());
  if (root == 0) return 0;
  // Only the root's count is read, at once: while the memo holds, an unpinned visit serves.
  if (root == root_.Number && root <= file_.GetLastBufferNumber()) {
    if (TBuffer* buffer = file_.VisitRemembered(root_)) {
      const TPage& page = static_cast<const TPage&>(*buffer);
      if (page.EntryCount() == 0 || page.PageType() > kRootLeafPage) file_.RaiseCorrupt();
      return page.TotalKeys();
    }
  }
  return ReadPage(root, &root_)->TotalKeys();
}

std::int32_t TIndexNavigator::CountKeysBelow(const std::uint8_t* key, std::int32_t length,
                                            bool inclusive) {
  std::int32_t number = file_.GetRootPage(layout_.IndexNumber());
  if (number == 0) return 0;
  std::int64_t below = 0;
  for (std::int32_t level = 0;; ++level) {
    if (level == kMaxTreeDepth) file_.RaiseCorrupt();
    TIndexPageHandle page = ReadPage(number);
    const std::int32_t last_counted = CountEntriesBelow(*page, layout_, key, length, inclusive);
    if (IsLeafPageType(page->PageType())) return static_cast<std::int32_t>(below + last_counted);
    // Children before the last counted separator lie wholly below; that child only in part.
    if (last_counted == 0) return static_cast<std::int32_t>(below);
    below += page->KeysBefore(last_counted);
    number = page->GetReference(last_counted);
  }
}

// --- Range --------------------------------------------------------------------------------------

void TIndexNavigator::SetRange(const std::uint8_t* start_key, const std::uint8_t* end_key) {
  const std::size_t size = static_cast<std::size_t>(layout_.KeySize());
  range_start_.assign(start_key, start_key == nullptr ? start_key : start_key + size);
  range_end_.assign(end_key, end_key == nullptr ? end_key : end_key + size);
  range_active_ = true;
  RecalcRange();
}

void TIndexNavigator::ResetRange() {
  range_active_ = false;
  range_start_.clear();
  range_end_.clear();
  RecalcRange();
}

void TIndexNavigator::TakeVisibleKeys(const TVisibleKeys* keys) {
  const bool changed = keys != visible_ ||
                       (keys != nullptr && keys->Generation() != visible_generation_);
  // Without the list, moves go by rank again.
  if (keys == nullptr && visible_ != nullptr) CountRank();
  visible_ = keys;
  visible_generation_ = keys == nullptr ? 0 : keys->Generation();
  if (changed) RecalcRange();
}

void TIndexNavigator::RecalcRange() {
  counted_.Valid = false;
  if (visible_ != nullptr) {
    visible_generation_ = visible_->Generation();
    range_last_ = visible_->Count();
    range_first_ = range_last_ > 0 ? 1 : 0;
    return;
  }
  const std::int32_t total = TotalKeys();
  const std::int32_t size = layout_.KeySize();
  range_first_ = total > 0 ? 1 : 0;
  range_last_ = total;
  if (!range_active_) {
    // A count at the clamp's end may stand for more keys than it says, and one of none has no
    // key to lose (a damaged tree's): neither is carried on.
    counted_ = {total > 0 && total < INT32_MAX, total, file_.KeyChanges(),
                file_.Header().Common.ChangeCount};
    return;
  }
  if (!range_start_.empty() && !range_end_.empty() &&
      layout_.CompareKeys(range_start_.data(), range_end_.data(), size) > 0) {
    range_first_ = range_last_ = 0;
    return;
  }
  if (!range_start_.empty()) range_first_ = CountKeysBelow(range_start_.data(), size, false) + 1;
  if (!range_end_.empty()) range_last_ = CountKeysBelow(range_end_.data(), size, true);
  if (range_first_ > range_last_) range_first_ = range_last_ = 0;
}

bool TIndexNavigator::RangeCountStands() const {
  return counted_.Valid && visible_ == nullptr && !range_active_ &&
         counted_.KeyChanges == file_.KeyChanges() &&
         counted_.ChangeCount == file_.Header().Common.ChangeCount;
}

void TIndexNavigator::RecalcRangeAfterOwnRemoval() {
  const std::int32_t total = counted_.Total - 1;
  range_first_ = total > 0 ? 1 : 0;
  range_last_ = total;
  counted_ = {true, total, file_.KeyChanges(), file_.Header().Common.ChangeCount};
}

void TIndexNavigator::RecalcRangeAfterOwnInsert() {
  const std::int32_t total = counted_.Total + 1;
  range_first_ = 1;
  range_last_ = total;
  // A count that reaches the clamp's end is not carried on, as RecalcRange would not.
  counted_ = {total < INT32_MAX, total, file_.KeyChanges(), file_.Header().Common.ChangeCount};
}

std::int32_t TIndexNavigator::VisibleCount() const {
  if (range_first_ <= 0 || range_last_ <= 0) return 0;
  return range_last_ - range_first_ + 1;
}

std::int32_t TIndexNavigator::LogicalPosition() {
  CountRank();
  return here_.Logical;
}

void TIndexNavigator::RestorePosition(const TPosition& position) {
  ForgetNotes();
  here_ = position;
  if (visible_ == nullptr) CountRank();
}

// The current key is in the tree (StandOn took it from a leaf), so the keys below it give its
// rank; a key the tree lost since counts as where it would stand.
void TIndexNavigator::CountRank() {
  if (here_.Logical != kRankUnknown) return;
  here_.Logical = CountKeysBelow(here_.Key.data(), layout_.KeySize(), false) + 1;
}

std::int32_t TIndexNavigator::RecordNumber() const {
  if (VisibleCount() == 0 || !HasCurrent()) return 0;
  if (visible_ != nullptr) {
    bool exact = false;
    return std::min(VisiblePosition(exact), range_last_);
  }
  return here_.Logical - range_first_ + 1;
}

bool TIndexNavigator::OnVisibleKey() const {
  if (!HasCurrent() || visible_ == nullptr) return HasCurrent();
  bool exact = false;
  VisiblePosition(exact);
  return exact;
}

std::int32_t TIndexNavigator::VisiblePosition(bool& exact) const {
  if (visible_at_ != 0 && visible_at_generation_ == visible_->Generation()) {
    exact = true;
    return visible_at_;
  }
  const std::int32_t position =
      visible_->LowerBound(layout_, here_.Key.data(), layout_.KeySize());
  exact = position <= visible_->Count() &&
          layout_.CompareKeys(visible_->Key(position), here_.Key.data(), layout_.KeySize()) == 0;
  return position;
}

struct TIndexNavigator::TKeySpot {
  TIndexPageHandle Leaf;
  std::int32_t Entry = 0;
  std::int32_t Rank = 0;  // the keys below the key, plus one
  bool Past = false;      // every key lies below: Entry is the last key, ranked Rank - 1
};

void TIndexNavigator::StandOnVisible(std::int32_t position) {
  // A list that went out of step with the tree (until its owner rebuilds it) leaves the
  // position on the nearest key instead. Nothing here needs the key's rank: one descent that
  // compares keys only.
  if (file_.GetRootPage(layout_.IndexNumber()) == 0) {
    SetToNothing();
    return;
  }
  TKeySpot spot = LocateKey(visible_->Key(position), layout_.KeySize(), false);
  StandOn(spot.Leaf, spot.Entry, kRankUnknown);
  NoteVisiblePosition(position);
}

void TIndexNavigator::NoteVisiblePosition(std::int32_t position) {
  if (std::memcmp(visible_->Key(position), here_.Key.data(), here_.Key.size()) != 0) return;
  visible_at_ = position;
  visible_at_generation_ = visible_->Generation();
}

void TIndexNavigator::ForgetNotes() {
  removed_at_ = {};
  visible_at_ = 0;
}

void TIndexNavigator::NoteCurrentKeyRemoved(const TIndexTree::TKeyGap& gap,
                                            std::uint64_t key_changes) {
  removed_at_ = {gap.Page, gap.Entry, key_changes};
}

// Counts the keys below on the way down, as CountKeysBelow does, so that the leaf where the count
// ends is the spot: no second descent by rank.
TIndexNavigator::TKeySpot TIndexNavigator::LocateKey(const std::uint8_t* key, std::int32_t length,
                                                     bool count_rank) {
  std::int32_t number = file_.GetRootPage(layout_.IndexNumber());
  if (number == 0) file_.RaiseCorrupt();
  std::int64_t below = 0;
  for (std::int32_t level = 0;; ++level) {
    if (level == kMaxTreeDepth) file_.RaiseCorrupt();
    TIndexPageHandle page = ReadPage(number);
    const std::int32_t counted = CountEntriesBelow(*page, layout_, key, length, false);
    if (IsLeafPageType(page->PageType())) {
      const auto rank =
          count_rank ? static_cast<std::int32_t>(below + counted + 1) : kRankUnknown;
      if (counted < page->EntryCount()) return TKeySpot{std::move(page), counted + 1, rank};
      if (page->NextPage() != 0) return TKeySpot{ReadPage(page->NextPage()), 1, rank};
      // Every key lies below: the spot is the last one.
      return TKeySpot{std::move(page), counted, rank, true};
    }
    // A key below every separator lies before the whole first child.
    if (count_rank && counted > 0) below += page->KeysBefore(counted);
    number = page->GetReference(std::max(counted, 1));
  }
}

void TIndexNavigator::MoveVisibleBy(std::int32_t n) {
  if (n == 1 && StepToNextVisibleOnLeaf()) return;
  bool exact = false;
  const std::int32_t position = VisiblePosition(exact);
  // Off the list (the record left the view), the next key counts as the first step forward.
  const std::int64_t target =
      std::int64_t{position} + n - (!exact && n > 0 ? 1 : 0);
  if (target > range_last_) {
    MoveToLast();
    here_.Eof = true;
  } else if (target < range_first_) {
    MoveToFirst();
    here_.Bof = true;
  } else {
    // From a visible key, the next visible one most often lies on the same leaf or the next:
    // follow the leaf instead of descending from the root.
    const auto position_to = static_cast<std::int32_t>(target);
    if (exact && StepAlongLeafTo(visible_->Key(position_to), n)) {
      NoteVisiblePosition(position_to);
    } else {
      StandOnVisible(position_to);
      // The tree lost every key: the walk ends here instead of starting over.
      if (!HasCurrent()) return;
      // The listed key left the tree and every key still there lies below it: the search
      // stood on the last of them, behind the walk, and nothing is ahead.
      if (n > 0 && layout_.CompareKeys(here_.Key.data(), visible_->Key(position_to),
                                       layout_.KeySize()) < 0) {
        here_.Bof = false;
        here_.Eof = true;
        return;
      }
    }
    here_.Bof = here_.Eof = false;
  }
}

bool TIndexNavigator::StepToNextVisibleOnLeaf() {
  // A known list position means a current key (every move that forgets the key forgets it).
  if (visible_ == nullptr || visible_at_ == 0 ||
      visible_at_generation_ != visible_->Generation() ||
      visible_at_ >= range_last_) {
    return false;
  }
  // From a removed key's gap the next key is the one now in it; else the entry after the
  // current one, while the leaf still holds the current key there.
  const bool from_gap = removed_at_.Page != 0;
  if (from_gap && removed_at_.KeyChanges != file_.KeyChanges()) return false;
  const std::int32_t page_number = from_gap ? removed_at_.Page : here_.Page;
  if (page_number != leaf_.Number) return false;
  // The list's next key first: finding it may read pages, which the unpinned leaf below must
  // not meet.
  const std::int32_t position = visible_at_ + 1;
  const std::uint8_t* listed = visible_->Key(position);
  if (visible_at_generation_ != visible_->Generation()) return false;
  TBuffer* buffer = file_.VisitRemembered(leaf_);
  if (buffer == nullptr) return false;
  TPage& leaf = static_cast<TPage&>(*buffer);
  const std::int32_t entry = from_gap ? removed_at_.Entry : here_.Entry + 1;
  const std::int32_t least_entry = from_gap ? 1 : 2;
  if (!IsLeafPageType(leaf.PageType()) || entry < least_entry || entry > leaf.EntryCount()) {
    return false;
  }
  const std::size_t size = here_.Key.size();
  if (!from_gap && std::memcmp(leaf.GetEntryKey(entry - 1), here_.Key.data(), size) != 0) {
    return false;
  }
  // Equal bytes: the list's next key is this entry's (an equal key spelled otherwise is left
  // to MoveVisibleBy's search).
  const std::uint8_t* key = leaf.GetEntryKey(entry);
  if (std::memcmp(key, listed, size) != 0) return false;
  const std::int32_t rank =
      here_.Logical == kRankUnknown || from_gap ? kRankUnknown : here_.Logical + 1;
  removed_at_ = {};
  here_.Page = leaf.Number;
  here_.Entry = entry;
  here_.Logical = rank;
  here_.Reference = leaf.GetReference(entry);
  std::memcpy(here_.Key.data(), key, size);
  here_.Bof = here_.Eof = false;
  visible_at_ = position;
  return true;
}

bool TIndexNavigator::SeekVisible(const std::uint8_t* key, std::int32_t length, bool nearest) {
  const std::int32_t position = visible_->LowerBound(layout_, key, length);
  const bool found = position <= visible_->Count() &&
                     layout_.CompareKeys(visible_->Key(position), key, length) == 0;
  if (!found && !nearest) return false;
  if (position > visible_->Count()) {
    MoveToLast();
    here_.Eof = true;
    return false;
  }
  StandOnVisible(position);
  here_.Bof = here_.Eof = false;
  return found;
}

// --- Moves --------------------------------------------------------------------------------------

void TIndexNavigator::SetToNothing() {
  ForgetNotes();
  here_.Page = here_.Entry = here_.Logical = here_.Reference = 0;
  here_.Bof = here_.Eof = true;
  std::fill(here_.Key.begin(), here_.Key.end(), std::uint8_t{0});
}

void TIndexNavigator::StandOn(std::int32_t page, std::int32_t entry, std::int32_t rank) {
  TIndexPageHandle leaf = ReadPage(page);
  StandOn(leaf, entry, rank);
}

void TIndexNavigator::StandOn(TIndexPageHandle& leaf, std::int32_t entry, std::int32_t rank) {
  StandOn(*leaf, entry, rank);
}

void TIndexNavigator::StandOn(TPage& leaf, std::int32_t entry, std::int32_t rank) {
  if (entry < 1 || entry > leaf.EntryCount() || !IsLeafPageType(leaf.PageType())) {
    file_.RaiseCorrupt();
  }
  ForgetNotes();
  leaf_ = file_.Remember(leaf);
  here_.Page = leaf.Number;
  here_.Entry = entry;
  here_.Logical = rank;
  here_.Reference = leaf.GetReference(entry);
  CopyEntryBytes(here_.Key.data(), leaf.GetEntryKey(entry), here_.Key.size());
}

void TIndexNavigator::TakeEntryOfLeaf(TPage& leaf, std::int32_t entry, std::int32_t rank) {
  ForgetNotes();
  here_.Page = leaf.Number;
  here_.Entry = entry;
  here_.Logical = rank;
  here_.Reference = leaf.GetReference(entry);
  CopyEntryBytes(here_.Key.data(), leaf.GetEntryKey(entry), here_.Key.size());
}

void TIndexNavigator::MoveToRank(std::int32_t rank) {
  if (visible_ != nullptr) {
    StandOnVisible(rank);
  } else {
    DescendToRank(rank);
  }
}

void TIndexNavigator::DescendToRank(std::int32_t rank) {
  std::int32_t number = file_.GetRootPage(layout_.IndexNumber());
  if (number == 0) file_.RaiseCorrupt();
  std::int32_t left = rank;  // keys still to pass
  for (std::int32_t level = 0;; ++level) {
    if (level == kMaxTreeDepth) file_.RaiseCorrupt();
    TIndexPageHandle page = ReadPage(number);
    if (IsLeafPageType(page->PageType())) {
      StandOn(number, left, rank);
      return;
    }
    const TPageSearch hit = SearchPageByPosition(*page, left);
    left -= hit.KeysBefore;
    const std::int32_t chosen = hit.Entry;
    number = page->GetReference(chosen);
  }
}

bool TIndexNavigator::MoveToFirst() {
  if (VisibleCount() == 0) {
    SetToNothing();
    return false;
  }
  MoveToRank(range_first_);
  here_.Bof = here_.Eof = false;
  return true;
}

void TIndexNavigator::VisitKeys(
    const std::function<void(const std::uint8_t* key, std::int32_t reference)>& visit) {
  VisitKeyRuns([&](TPage& leaf, std::int32_t first, std::int32_t last) {
    for (std::int32_t entry = first; entry <= last; ++entry) {
      visit(leaf.GetEntryKey(entry), leaf.GetReference(entry));
    }
  });
}

void TIndexNavigator::VisitKeyRuns(
    const std::function<void(TPage& leaf, std::int32_t first, std::int32_t last)>& visit) {
  // Every page holds a key, so counting the keys down also ends a walk along a looping link.
  std::int32_t left = VisibleCount();
  if (visible_ != nullptr || !MoveToFirst()) return;
  std::int32_t number = here_.Page;
  std::int32_t entry = here_.Entry;
  std::int32_t rank = here_.Logical;
  for (;;) {
    TIndexPageHandle page = ReadPage(number);
    const std::int32_t count = page->EntryCount();
    if (!IsLeafPageType(page->PageType()) || entry < 1 || entry > count) file_.RaiseCorrupt();
    const std::int32_t run = std::min(count - entry + 1, left);
    visit(*page, entry, entry + run - 1);
    entry += run;
    rank += run;
    left -= run;
    if (left == 0) {
      StandOn(page, entry - 1, rank - 1);
      return;
    }
    number = page->NextPage();
    if (number == 0) file_.RaiseCorrupt();
    entry = 1;
  }
}

bool TIndexNavigator::MoveToLast() {
  if (VisibleCount() == 0) {
    SetToNothing();
    return false;
  }
  MoveToRank(range_last_);
  here_.Bof = here_.Eof = false;
  return true;
}

void TIndexNavigator::MoveBy(std::int32_t n) {
  if (n == 0) return;
  if (VisibleCount() == 0) {
    SetToNothing();
    return;
  }
  if (!HasCurrent()) {
    if (n > 0) MoveToFirst(); else MoveToLast();
    return;
  }
  if (visible_ != nullptr) {
    MoveVisibleBy(n);
    return;
  }
  CountRank();
  const std::int64_t target = std::int64_t{here_.Logical} + n;
  if (target > range_last_) {
    MoveToLast();
    here_.Eof = true;
    return;
  }
  if (target < range_first_) {
    MoveToFirst();
    here_.Bof = true;
    return;
  }
  here_.Bof = here_.Eof = false;
  if (StepAlongLeaf(n)) return;
  DescendToRank(static_cast<std::int32_t>(target));
}

namespace {

// A walk's step compares and copies the current key each time: keys of 4 to 16 bytes (most)
// as two overlapping words each, without a library call.
template <typename TWord>
TWord LoadStepWord(const std::uint8_t* at) {
  TWord word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

template <typename TWord>
bool SameStepKeyWords(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  const std::size_t tail = size - sizeof(TWord);
  return ((LoadStepWord<TWord>(a) ^ LoadStepWord<TWord>(b)) |
          (LoadStepWord<TWord>(a + tail) ^ LoadStepWord<TWord>(b + tail))) == 0;
}

template <typename TWord>
void CopyStepKeyWords(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
  const std::size_t tail = size - sizeof(TWord);
  const TWord head_word = LoadStepWord<TWord>(from);
  const TWord tail_word = LoadStepWord<TWord>(from + tail);
  std::memcpy(to, &head_word, sizeof head_word);
  std::memcpy(to + tail, &tail_word, sizeof tail_word);
}

bool SameStepKey(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  if (size >= 4 && size <= 8) return SameStepKeyWords<std::uint32_t>(a, b, size);
  if (size > 8 && size <= 16) return SameStepKeyWords<std::uint64_t>(a, b, size);
  return std::memcmp(a, b, size) == 0;
}

void CopyStepKey(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
  if (size >= 4 && size <= 8) return CopyStepKeyWords<std::uint32_t>(to, from, size);
  if (size > 8 && size <= 16) return CopyStepKeyWords<std::uint64_t>(to, from, size);
  std::memcpy(to, from, size);
}

}  // namespace

bool TIndexNavigator::StepForwardOnLeaf() {
  if (visible_ != nullptr || here_.Logical < range_first_ || here_.Logical >= range_last_ ||
      here_.Logical <= 0 || here_.Page != leaf_.Number) {
    return false;
  }
  TBuffer* buffer = file_.VisitRemembered(leaf_);
  if (buffer == nullptr) return false;
  TPage& leaf = static_cast<TPage&>(*buffer);
  const std::int32_t entry = here_.Entry;
  if (entry < 1 || entry >= leaf.EntryCount() || !IsLeafPageType(leaf.PageType())) return false;
  // The page may have changed under the memo: it must still hold the current key where the
  // navigator found it.
  const std::uint8_t* current = leaf.GetEntryKey(entry);
  const std::size_t size = here_.Key.size();
  if (!SameStepKey(current, here_.Key.data(), size)) return false;
  // Expanded entries lie a fixed stride apart: the next one needs no offset worked out again.
  const std::uint8_t* next = current + leaf.EntryBytes();
  ForgetNotes();
  here_.Entry = entry + 1;
  ++here_.Logical;
  here_.Reference = ReadInt32LE(std::span(next + ReferenceOffset(leaf.Format()), 4));
  CopyStepKey(here_.Key.data(), next, size);
  here_.Bof = here_.Eof = false;
  return true;
}

TPage& TIndexNavigator::VisitLeaf(std::int32_t number) {
  if (number == leaf_.Number) {
    if (TBuffer* buffer = file_.VisitRemembered(leaf_)) return static_cast<TPage&>(*buffer);
  }
  return *RecallLeaf(number);
}

TPage* TIndexNavigator::CurrentLeaf() {
  if (here_.Page == 0 || here_.Entry < 1) return nullptr;
  TPage& page = VisitLeaf(here_.Page);
  if (!IsLeafPageType(page.PageType()) || here_.Entry > page.EntryCount() ||
      std::memcmp(page.GetEntryKey(here_.Entry), here_.Key.data(), here_.Key.size()) != 0) {
    return nullptr;
  }
  return &page;
}

// One step, most often to the neighbouring entry of the same leaf, else along the leaf link; a
// stale page (the tree changed) leaves it to a descent.
bool TIndexNavigator::StepAlongLeaf(std::int32_t n) {
  if (n != 1 && n != -1) return false;
  TPage* page = CurrentLeaf();
  if (page == nullptr) return false;
  const std::int32_t entry = here_.Entry + n;
  if (entry >= 1 && entry <= page->EntryCount()) {
    TakeEntryOfLeaf(*page, entry, here_.Logical + n);
    return true;
  }
  const std::int32_t link = n > 0 ? page->NextPage() : page->PrevPage();
  if (link == 0) return false;
  TIndexPageHandle leaf = ReadPage(link);
  StandOn(leaf, n > 0 ? 1 : leaf->EntryCount(), here_.Logical + n);
  return true;
}

namespace {

// The entries of the page below the key, from one comparison with an end entry where the key lies
// beyond that end: a step to a key pages away then costs a comparison per page it looks at.
std::int32_t EntriesBelowKey(TPage& page, const TKeyLayout& layout, const std::uint8_t* key,
                             std::int32_t size) {
  const std::int32_t count = page.EntryCount();
  if (layout.CompareKeys(page.GetEntryKey(count), key, size) < 0) return count;
  if (layout.CompareKeys(page.GetEntryKey(1), key, size) >= 0) return 0;
  return CountEntriesBelow(page, layout, key, size, false);
}

}  // namespace

TPage* TIndexNavigator::GapLeaf(bool just_removed) {
  if (removed_at_.Page == 0 || removed_at_.KeyChanges != file_.KeyChanges()) return nullptr;
  // Right after the removal its own descent has just used the leaf: the cache's order needs no
  // touch for it.
  TBuffer* held = just_removed && removed_at_.Page == leaf_.Number ? file_.StillHeld(leaf_)
                                                                   : nullptr;
  TPage& page = held != nullptr ? static_cast<TPage&>(*held) : VisitLeaf(removed_at_.Page);
  if (!IsLeafPageType(page.PageType()) || page.EntryCount() == 0 ||
      removed_at_.Entry < 1 || removed_at_.Entry > page.EntryCount() + 1) {
    return nullptr;
  }
  return &page;
}

// From a removed key's gap the entries before it lie below the key removed and those from it
// above, as around a current entry; ranks are open there.
bool TIndexNavigator::StepAlongLeafTo(const std::uint8_t* key, std::int32_t n) {
  const bool from_gap = removed_at_.Page != 0;
  TPage* leaf = from_gap ? GapLeaf(false) : CurrentLeaf();
  if (leaf == nullptr) return false;
  const std::int32_t size = layout_.KeySize();
  const std::int32_t count = leaf->EntryCount();
  // The rank of the entry offset places from the page's first, open while the current one is.
  const std::int32_t first_rank = here_.Logical - here_.Entry + 1;
  const auto rank_at = [&](std::int32_t offset) {
    return here_.Logical == kRankUnknown || from_gap ? kRankUnknown : first_rank + offset;
  };
  // Most steps go to the neighbouring entry (at a gap forward: the entry in it): one comparison
  // shows it, the keys before it being below the key.
  const std::int32_t start = from_gap ? removed_at_.Entry : here_.Entry;
  const std::int32_t neighbour = n > 0 ? (from_gap ? start : start + 1) : start - 1;
  if (neighbour >= 1 && neighbour <= count &&
      layout_.CompareKeys(leaf->GetEntryKey(neighbour), key, size) == 0) {
    TakeEntryOfLeaf(*leaf, neighbour, rank_at(neighbour - 1));
    return true;
  }
  // Past the neighbour the leaf may have to outlast reads of its own neighbours: pinned.
  TIndexPageHandle page = RecallLeaf(leaf->Number);
  const std::int32_t below = EntriesBelowKey(*page, layout_, key, size);
  // Keys below on this page and one not below: the spot is here, whatever lies around it.
  // Forward, the keys before the start lie below the key too, on earlier pages as well: with
  // none below on the page (a gap at its first entry), the spot is its first key.
  if ((below > 0 || n > 0) && below < count) {
    StandOn(page, below + 1, rank_at(below));
    return true;
  }
  if (n > 0 && below == count && page->NextPage() != 0) {
    TIndexPageHandle next = ReadPage(page->NextPage());
    const std::int32_t next_below = EntriesBelowKey(*next, layout_, key, size);
    if (next_below == next->EntryCount()) return false;
    StandOn(next, next_below + 1, rank_at(count + next_below));
    return true;
  }
  if (n < 0 && below == 0 && page->PrevPage() != 0) {
    TIndexPageHandle prior = ReadPage(page->PrevPage());
    const std::int32_t prior_count = prior->EntryCount();
    const std::int32_t prior_below = EntriesBelowKey(*prior, layout_, key, size);
    if (prior_below == 0) return false;
    if (prior_below == prior_count) {
      StandOn(page, 1, rank_at(0));
    } else {
      StandOn(prior, prior_below + 1, rank_at(prior_below - prior_count));
    }
    return true;
  }
  return false;
}

// The keys before the gap lie below the removed key and those from it above, and only the
// removal changed the index since (the gap holds while the key-change count stands): the key
// after the gap takes the removed key's rank.
bool TIndexNavigator::StandAfterGap() {
  if (removed_at_.Page == 0 || range_active_ || here_.Logical <= 0) return false;
  TPage* leaf = GapLeaf(true);
  if (leaf == nullptr) return false;
  const std::int32_t rank = here_.Logical;
  if (rank > range_last_) {
    MoveToLast();
    here_.Eof = true;
    return true;
  }
  if (removed_at_.Entry <= leaf->EntryCount()) {
    TakeEntryOfLeaf(*leaf, removed_at_.Entry, rank);
  } else {
    const std::int32_t next = leaf->NextPage();
    if (next == 0) return false;
    TIndexPageHandle page = ReadPage(next);
    StandOn(page, 1, rank);
  }
  here_.Bof = here_.Eof = false;
  return true;
}

// Seek(CurrentKey(), KeySize(), true) with nothing for a crack to keep, where the gap decides it.
bool TIndexNavigator::StandAfterOwnRemoval() {
  if (visible_ != nullptr || here_.Bof || here_.Eof || VisibleCount() == 0) return false;
  return StandAfterGap();
}

bool TIndexNavigator::Seek(const std::uint8_t* key, std::int32_t length, bool nearest) {
  if (VisibleCount() == 0) {
    SetToNothing();
    return false;
  }
  if (visible_ != nullptr) return SeekVisible(key, length, nearest);
  // A cursor's own delete seeks its removed key again to stand on the next one.
  if (nearest && length == layout_.KeySize() &&
      std::memcmp(key, here_.Key.data(), here_.Key.size()) == 0 && StandAfterGap()) {
    return false;
  }
  TKeySpot spot = LocateKey(key, length, true);
  const std::int32_t rank = spot.Rank;
  if (rank < range_first_) {
    if (nearest) MoveToFirst();
    return false;
  }
  if (rank > range_last_) {
    if (nearest) {
      MoveToLast();
      here_.Eof = true;
    }
    return false;
  }
  const bool found =
      layout_.CompareKeys(spot.Leaf->GetEntryKey(spot.Entry), key, length) == 0;
  if (!found && !nearest) return false;
  StandOn(spot.Leaf, spot.Entry, rank);
  here_.Bof = here_.Eof = false;
  return found;
}

}  // namespace dbe
