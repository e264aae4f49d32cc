// The BLOB buffers a record write has stored into chains, as they were before, until the write
// stands. A write that fails after its values went into chains (a refused write of any of the
// table's files, a full disk) rolls those blocks back with the table; each buffer is then put
// back too, its value modified and its chain and tag as before, so that the row posted again
// writes its values anew instead of pointing at blocks that are gone. The entries live in
// storage the cursor keeps from one write to the next: a row write allocates nothing for them.
// Requires: no other guard uses that storage, and no buffer is freed, while this one stands.
#pragma once

#include <cstdint>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/records/blob_buffer.h"

namespace dbe {

struct TStoredBlob {
  const TFieldDescriptor* Field;
  TBlobBuffer* Buffer;  // nullptr: the field keeps the previous reference
  std::int32_t Handle;  // the buffer may be freed before the caller's record is updated
  // The buffer as it was before the write.
  std::int32_t FirstBlock;
  std::int32_t RevisionTag;
  bool Modified;
  // The reference the write gave the slot (first block and revision tag).
  std::int32_t StoredBlock = 0;
  std::int32_t StoredTag = 0;
};

class TStoredBlobs {
 public:
  explicit TStoredBlobs(std::vector<TStoredBlob>& storage) : entries_(storage) {
    entries_.clear();
  }
  // Puts the buffers back unless kept; never throws.
  ~TStoredBlobs() {
    if (!kept_) PutBack();
  }
  TStoredBlobs(const TStoredBlobs&) = delete;
  TStoredBlobs& operator=(const TStoredBlobs&) = delete;

  std::vector<TStoredBlob>& Entries() { return entries_; }
  void PutBack() noexcept {
    for (const TStoredBlob& entry : entries_) {
      if (entry.Buffer == nullptr) continue;
      entry.Buffer->FirstBlock = entry.FirstBlock;
      entry.Buffer->RevisionTag = entry.RevisionTag;
      entry.Buffer->Modified = entry.Modified;
    }
  }
  // The write stands: the buffers keep their chains.
  void Keep() { kept_ = true; }

 private:
  std::vector<TStoredBlob>& entries_;
  bool kept_ = false;
};

}  // namespace dbe
