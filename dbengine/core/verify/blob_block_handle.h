// A pinned block of a BLOB file, released when the handle goes. The number is checked against
// the file's blocks first: a damaged chain link gives the BLOB file's corruption error (8963)
// instead of growing the file or reading past it.
#pragma once

#include <cstdint>

#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/format/blob_block.h"
#include "dbengine/core/format/blob_file.h"

namespace dbe {

class TBlobBlockHandle {
 public:
  TBlobBlockHandle(TBlobFile& file, std::int32_t number) : file_(file) {
    if (number < 1 || number > file.GetLastBufferNumber()) file.RaiseCorrupt();
    TBuffer* buffer = nullptr;
    if (!file.GetBuffer(nullptr, 0, number, false, TBufferedFile::kNoDirection, buffer) ||
        buffer == nullptr) {
      file.RaiseCorrupt();
    }
    block_ = static_cast<TBlock*>(buffer);
  }
  TBlobBlockHandle(const TBlobBlockHandle&) = delete;
  TBlobBlockHandle& operator=(const TBlobBlockHandle&) = delete;
  ~TBlobBlockHandle() { file_.ReleaseBuffer(block_); }

  TBlock& operator*() const { return *block_; }
  TBlock* operator->() const { return block_; }
  std::int32_t Number() const { return block_->Number; }

 private:
  TBlobFile& file_;
  TBlock* block_ = nullptr;
};

}  // namespace dbe
