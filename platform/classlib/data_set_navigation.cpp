// TDataSet: moving the current record, re-reading it, bookmarks.
#include <algorithm>

#include "platform/classlib/data_set.h"
#include "platform/classlib/message_text.h"

namespace classlib {

// InternalFirst leaves the position before the first record, so gmNext fetches that record. With
// no record to read, bof_ and eof_ are both true.
void TDataSet::ReadFirst() {
  InternalFirst();
  record_valid_ = GetRecord(active_buffer_, gmNext, true) == grOK;
  bof_ = true;
  eof_ = !record_valid_;
  cursor_moved_ = false;
}

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ReadFirst();
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

// Mirrors ReadFirst from the other end: the position starts behind the last record and gmPrior
// steps back onto it.
void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  InternalLast();
  record_valid_ = GetRecord(active_buffer_, gmPrior, true) == grOK;
  eof_ = true;
  bof_ = !record_valid_;
  cursor_moved_ = false;
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

// Returns the signed number of records actually moved. With two records left, MoveBy(5) moves 2,
// sets eof_ and returns 2; the same case backwards returns -2 and sets bof_.
int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int moved = 0;
  if (!((distance > 0 && !eof_) || (distance < 0 && !bof_))) return 0;
  bof_ = eof_ = false;
  DoBeforeScroll();
  // gmNext and gmPrior work from the cursor, so it must first stand on the active record again.
  UpdateCursorPos();
  while (distance != 0) {
    const bool forward = distance > 0;
    if (GetRecord(temp_buffer_, forward ? gmNext : gmPrior, true) != grOK) {
      (forward ? eof_ : bof_) = true;
      // The position now lies past the end; the current record is still the last one read.
      cursor_moved_ = true;
      break;
    }
    // The fetch goes to the spare buffer and is swapped in only on success, so a failed fetch
    // leaves the last good record active.
    std::swap(active_buffer_, temp_buffer_);
    moved += forward ? 1 : -1;
    distance += forward ? -1 : 1;
  }
  DataEvent(deDataSetScroll, {.distance = moved});
  DoAfterScroll();
  return moved;
}

void TDataSet::UpdateCursorPos() {
  if (cursor_moved_ && record_valid_) InternalSetToRecord(active_buffer_);
  cursor_moved_ = false;
}

// With rmExact the record under the cursor must still be readable, or an error is raised before
// the active buffer changes. Without it the current, next and prior records are tried in that
// order, and if none can be read the dataset has no valid record.
void TDataSet::Resync(TResyncModes modes) {
  if ((modes & rmExact) != 0) {
    if (GetRecord(temp_buffer_, gmCurrent, true) != grOK) DatabaseError("Record not found");
    std::swap(active_buffer_, temp_buffer_);
    record_valid_ = true;
  } else {
    record_valid_ = GetRecord(active_buffer_, gmCurrent, false) == grOK ||
                    GetRecord(active_buffer_, gmNext, false) == grOK ||
                    GetRecord(active_buffer_, gmPrior, false) == grOK;
  }
  // Both flags are set only when there is no record; after a resync onto the first record bof_ is
  // still false.
  bof_ = eof_ = !record_valid_;
  cursor_moved_ = false;
  DataEvent(deDataSetChange);
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  Fire(BeforeRefresh);
  // The cursor must be on the active record before the re-read, because Resync(0) then looks for a
  // record from that position.
  UpdateCursorPos();
  InternalRefresh();
  Resync(0);
  Fire(AfterRefresh);
}

TBookmark TDataSet::GetBookmark() {
  const bool usable = state_ == dsBrowse || state_ == dsEdit || state_ == dsInsert;
  if (!usable || !record_valid_ || GetBookmarkFlag(active_buffer_) != bfCurrent) return {};
  return GetBookmarkData(active_buffer_);
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.empty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(bookmark);
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

// An empty bookmark sorts before a filled one, and two empty ones are equal. Otherwise the bytes
// decide from the left: {1, 3} comes after {1, 2}, and a prefix comes before the longer bookmark.
int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  if (a.empty() || b.empty()) return static_cast<int>(!a.empty()) - static_cast<int>(!b.empty());
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end())   ? -1
         : std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end()) ? 1
                                                                                 : 0;
}

}  // namespace classlib
