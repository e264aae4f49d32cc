// The index file's list of free pages: its head in the header, its links in the freed pages.
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_page.h"

namespace dbe {

bool TIndexFile::TakeFreePage(TDataCursor* cursor, std::uint8_t index, TPage*& page) {
  page = nullptr;
  const std::int32_t number = GetFreePage();
  TBuffer* buffer = nullptr;
  if (!GetBuffer(cursor, index, number, false, kNoDirection, buffer)) return false;
  auto* taken = static_cast<TPage*>(buffer);
  // A new page at the end is zero-filled, so its link ends the list.
  const std::int32_t next = taken->NextPage();
  if (next < 0 || next > GetLastBufferNumber() || next == number) {
    ReleaseBuffer(taken);
    RaiseCorrupt();
  }
  SetFreePage(next);
  // A page freed and taken again before a flush is already waiting to be written.
  const bool queued = taken->Queued;
  taken->Clear(index);
  taken->Queued = queued;
  taken->Modified = true;
  page = taken;
  return true;
}

void TIndexFile::PutFreePage(TPage& page) {
  page.SetNextPage(header_.FirstFreePage);  // 0 when the list was empty
  page.SetEntryCount(0);
  SetFreePage(page.Number);
}

}  // namespace dbe
