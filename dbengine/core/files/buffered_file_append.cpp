// Buffers added after the file's last: one at a time for GetBuffer, or a run of them for a
// writer that fills the end of the file.
#include "dbengine/core/files/buffered_file.h"

namespace dbe {

TBuffer* TBufferedFile::AddBufferAfterLast(std::uint8_t init_arg, std::int32_t number) {
  KeepNewBufferNote(number);
  // A copy of the number left from before the file was cut back is no buffer of the file.
  if (TBuffer* stale = FindCached(number)) {
    if (stale->PinCount > 0) RaiseCorrupt();
    SetQueued(stale, false);
    Remove(stale);
  }
  TBuffer* added = ObtainBuffer(init_arg, number);
  added->Pin();
  CountNewBuffer();
  return added;
}

void TBufferedFile::AppendBuffers(std::int32_t count, std::uint8_t init_arg,
                                  const std::function<void(TBuffer&, std::int32_t)>& fill) {
  for (std::int32_t n = 0; n < count; ++n) {
    TBuffer* added = AddBufferAfterLast(init_arg, GetLastBufferNumber() + 1);
    try {
      fill(*added, n);
    } catch (...) {
      ReleaseBuffer(added);
      throw;
    }
    added->Modified = true;
    ReleaseBuffer(added);
  }
}

}  // namespace dbe
