// A pinned block of a BLOB file, released when the handle goes. The number is checked against
// the file's blocks first: a damaged chain link gives the BLOB file's corruption error (8963)
// instead of growing the file or reading past it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/format/blob_block.h"
#include "dbengine/core/format/blob_file.h"

namespace dbe {

class TBlobBlockHandle {
 public:
  // read_ahead_blocks: on a miss, the blocks from the number on that one read takes (a chain's
  // blocks mostly follow each other), 0 for the block alone.
  TBlobBlockHandle(TBlobFile& file, std::int32_t number, std::int32_t read_ahead_blocks = 0)
      : file_(file) {
    if (number < 1 || number > file.GetLastBufferNumber()) file.RaiseCorrupt();
    TBuffer* buffer = nullptr;
    const bool read_ahead = read_ahead_blocks > 0;
    file.ReadAheadBlocks = std::max(1, read_ahead_blocks);
    const bool found = file.GetBuffer(
        nullptr, 0, number, read_ahead,
        read_ahead ? TBufferedFile::kForward : TBufferedFile::kNoDirection, buffer);
    file.ReadAheadBlocks = 1;
    if (!found || buffer == nullptr) file.RaiseCorrupt();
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
