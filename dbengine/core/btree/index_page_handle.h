// A pinned page of the index file, released when the handle goes. Page numbers read from other
// pages are checked against the file's page count first, so a damaged reference gives the
// file's corruption error (8965) instead of reading past the file.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "dbengine/core/files/buffer_memo.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_page.h"

namespace dbe {

class TDataCursor;

class TIndexPageHandle {
 public:
  // Reads page number of the index; 8965 when the number names no page.
  TIndexPageHandle(TIndexFile& file, std::uint8_t index, std::int32_t number);
  // As the constructor, but a running write operation keeps nothing of the page yet: the
  // caller keeps what it changes first (TBufferedFile::KeepBytes or KeepImage).
  static TIndexPageHandle ReadKeepingNothing(TIndexFile& file, std::uint8_t index,
                                             std::int32_t number);
  // As the constructor, by way of memo while it names the page's buffer still (no lookup, and
  // no pre-image kept: for a reader only); otherwise read as the constructor reads it, and memo
  // then names the page read.
  static TIndexPageHandle Recall(TIndexFile& file, std::uint8_t index, std::int32_t number,
                                 TBufferMemo& memo);
  // The same, but a miss reads as ReadKeepingNothing does: nothing of the page is kept either way;
  // a hit among the most recent buffers stays where it is (PinRememberedNearHead).
  // Inline: every level of a descent comes here, and the memo mostly answers.
  static TIndexPageHandle RecallKeepingNothing(TIndexFile& file, std::uint8_t index,
                                               std::int32_t number, TBufferMemo& memo) {
    if (number == memo.Number && number <= file.GetLastBufferNumber()) {
      if (TBuffer* buffer = file.PinRememberedNearHead(memo)) {
        return TIndexPageHandle(file, static_cast<TPage*>(buffer));
      }
    }
    return FindKeepingNothing(file, index, number, memo);
  }
  // The page as RecallKeepingNothing finds it, but unpinned: for a reader done with it before
  // it next asks the cache for anything (an inner page a descent passes, which changes at most
  // a count). A change joins the dirty list through TBufferedFile::ReleaseBuffer after a pin.
  // A memo that names another page gives way to the file's memo of the number
  // (TIndexFile::PageMemo), which then takes its place. Inline: every level of a descent comes
  // here, and a memo mostly answers.
  static TPage& Visit(TIndexFile& file, std::uint8_t index, std::int32_t number,
                      TBufferMemo& memo) {
    if (number == memo.Number && number <= file.GetLastBufferNumber()) {
      if (TBuffer* buffer = file.VisitRememberedNearHead(memo)) return *static_cast<TPage*>(buffer);
    }
    TBufferMemo& by_number = file.PageMemo(number);
    if (number == by_number.Number && number <= file.GetLastBufferNumber()) {
      if (TBuffer* buffer = file.VisitRememberedNearHead(by_number)) {
        memo = by_number;
        return *static_cast<TPage*>(buffer);
      }
    }
    TPage& page = *FindKeepingNothing(file, index, number, memo).page_;  // its pin ends here
    by_number = memo;
    return page;
  }
  // A page a caller visited, pinned from here on.
  static TIndexPageHandle Pinning(TIndexFile& file, TPage& page) {
    page.Pin();
    return TIndexPageHandle(file, &page);
  }
  // A page taken from the free-page list (or added at the end), cleared for the index.
  static TIndexPageHandle Take(TIndexFile& file, std::uint8_t index);
  // As the constructor, but nothing when the cursor's change test finds the table changed by
  // another session before the page could be read (the caller restarts).
  static std::optional<TIndexPageHandle> TryRead(TIndexFile& file, TDataCursor* cursor,
                                                 std::uint8_t index, std::int32_t number);
  TIndexPageHandle(TIndexPageHandle&& other) noexcept
      : file_(other.file_), page_(std::exchange(other.page_, nullptr)) {}
  TIndexPageHandle& operator=(TIndexPageHandle&&) = delete;
  TIndexPageHandle(const TIndexPageHandle&) = delete;
  // Inline: a descent moves the pins of most of its handles on, and gives the rest back here.
  ~TIndexPageHandle() {
    if (page_ != nullptr) file_->ReleaseBuffer(page_);
  }

  TPage& operator*() const { return *page_; }
  TPage* operator->() const { return page_; }
  std::int32_t Number() const { return page_->Number; }

 private:
  TIndexPageHandle(TIndexFile& file, TPage* page) : file_(&file), page_(page) {}
  // RecallKeepingNothing where the memo does not answer.
  static TIndexPageHandle FindKeepingNothing(TIndexFile& file, std::uint8_t index,
                                             std::int32_t number, TBufferMemo& memo);

  TIndexFile* file_;
  TPage* page_;
};

}  // namespace dbe
