#include "dbengine/core/btree/index_page_handle.h"

namespace dbe {

TIndexPageHandle::TIndexPageHandle(TIndexFile& file, std::uint8_t index, std::int32_t number)
    : file_(&file), page_(nullptr) {
  if (number < 1 || number > file.GetLastBufferNumber()) file.RaiseCorrupt();
  TBuffer* buffer = nullptr;
  // Requires: the caller holds the table's lock and has refreshed, so no change test runs.
  if (!file.GetBuffer(nullptr, index, number, false, TBufferedFile::kNoDirection, buffer)) {
    file.RaiseCorrupt();
  }
  page_ = static_cast<TPage*>(buffer);
}

TIndexPageHandle TIndexPageHandle::ReadKeepingNothing(TIndexFile& file, std::uint8_t index,
                                                      std::int32_t number) {
  if (number < 1 || number > file.GetLastBufferNumber()) file.RaiseCorrupt();
  TBuffer* buffer = nullptr;
  if (!file.GetBufferKeepingNothing(nullptr, index, number, false, TBufferedFile::kNoDirection,
                                    buffer)) {
    file.RaiseCorrupt();
  }
  return TIndexPageHandle(file, static_cast<TPage*>(buffer));
}

TIndexPageHandle TIndexPageHandle::Recall(TIndexFile& file, std::uint8_t index,
                                          std::int32_t number, TBufferMemo& memo) {
  if (number == memo.Number && number <= file.GetLastBufferNumber()) {
    if (TBuffer* buffer = file.PinRemembered(memo)) {
      return TIndexPageHandle(file, static_cast<TPage*>(buffer));
    }
  }
  TIndexPageHandle page(file, index, number);
  memo = file.Remember(*page.page_);
  return page;
}

TIndexPageHandle TIndexPageHandle::FindKeepingNothing(TIndexFile& file, std::uint8_t index,
                                                      std::int32_t number, TBufferMemo& memo) {
  // A memo names one page of its level, but the keys of a level's descents often fall into
  // a few pages by turns (an index on a column of few values): the cache holds those still,
  // and a lookup that finds one pins it as a hit of GetBufferKeepingNothing would.
  TBuffer* cached = number >= 1 && number <= file.GetLastBufferNumber()
                        ? file.PinCached(number)
                        : nullptr;
  TIndexPageHandle page = cached != nullptr ? TIndexPageHandle(file, static_cast<TPage*>(cached))
                                            : ReadKeepingNothing(file, index, number);
  memo = file.Remember(*page.page_);
  return page;
}

TIndexPageHandle TIndexPageHandle::Take(TIndexFile& file, std::uint8_t index) {
  TPage* page = nullptr;
  if (!file.TakeFreePage(nullptr, index, page)) file.RaiseCorrupt();
  return TIndexPageHandle(file, page);
}

std::optional<TIndexPageHandle> TIndexPageHandle::TryRead(TIndexFile& file, TDataCursor* cursor,
                                                          std::uint8_t index,
                                                          std::int32_t number) {
  if (number < 1 || number > file.GetLastBufferNumber()) file.RaiseCorrupt();
  TBuffer* buffer = nullptr;
  if (!file.GetBuffer(cursor, index, number, false, TBufferedFile::kNoDirection, buffer)) {
    return std::nullopt;
  }
  return TIndexPageHandle(file, static_cast<TPage*>(buffer));
}

}  // namespace dbe
