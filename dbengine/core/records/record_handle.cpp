#include "dbengine/core/records/record_handle.h"


namespace dbe {

TRecordHandle::TRecordHandle(TDataFile& file, std::int32_t slot, TRecordUse use) : file_(file) {
  if (slot < 1 || slot > file.State().LastRecordNumber()) file.RaiseCorrupt();
  // A hit needs nothing of GetBuffer beyond the lookup where no pre-image is to be kept (outside
  // a write operation, or for a read, which keeps none inside one either): no read.
  TBuffer* buffer =
      use == TRecordUse::kRead || !file.TakingPreImages() ? file.PinCached(slot) : nullptr;
  // Requires: the caller holds the table's lock and has refreshed, so no change test runs.
  if (buffer == nullptr) {
    const bool got =
        use == TRecordUse::kRead
            ? file.GetBufferKeepingNothing(nullptr, 0, slot, true, TBufferedFile::kForward, buffer)
            : file.GetBuffer(nullptr, 0, slot, true, TBufferedFile::kForward, buffer);
    if (!got) file.RaiseCorrupt();
  }
  record_ = static_cast<TRecord*>(buffer);
}

}  // namespace dbe
