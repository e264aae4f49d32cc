/*
 * Keeps a file's bytes in fixed-size heap blocks, while the base class does the handle and size
 * bookkeeping. Read and Write note the handle's position, let the base call decide the result,
 * then copy block by block. Write also grows the blocks and zeroes any gap before copying. The
 * public operations here hold io_lock_ throughout, which the private helpers rely on.
 */
#include "dbengine/core/files/memory_file.h"

#include <algorithm>
#include <cstring>

namespace dbe {

TMemoryFile::TMemoryFile(TFileEngine& engine) : TBaseFile(engine) {}

TMemoryFile::~TMemoryFile() = default;

std::int32_t TMemoryFile::CreateFile() {
  std::lock_guard guard(io_lock_);
  GrowBlocks(0);
  return TBaseFile::CreateFile();
}

std::int32_t TMemoryFile::Read(std::int32_t handle_id, void* buffer, std::int32_t count) {
  std::lock_guard guard(io_lock_);
  const HandleRecord* handle = FindHandle(handle_id);
  if (handle == nullptr) return 0;
  // Taken before the base call, so the copy starts at the old position whatever that call does to
  // it. A negative result skips the loop and is returned as it is.
  const std::int64_t from = handle->position;
  const std::int32_t result = TBaseFile::Read(handle_id, buffer, count);
  auto* out = static_cast<unsigned char*>(buffer);
  // Bytes past the allocated blocks were never written: they read as zeros.
  for (std::int64_t done = 0; done < result;) {
    const std::int64_t at = from + done;
    const std::int64_t in_block = at % kBlockSize;
    const std::int64_t step = std::min<std::int64_t>(kBlockSize - in_block, result - done);
    const auto block = static_cast<std::size_t>(at / kBlockSize);
    if (block < blocks_.size()) {
      std::memcpy(out + done, blocks_[block].get() + in_block, static_cast<std::size_t>(step));
    } else {
      std::memset(out + done, 0, static_cast<std::size_t>(step));
    }
    done += step;
  }
  return result;
}

std::int32_t TMemoryFile::Write(std::int32_t handle_id, const void* buffer, std::int32_t count) {
  std::lock_guard guard(io_lock_);
  const HandleRecord* handle = FindHandle(handle_id);
  if (handle == nullptr) return 0;
  const std::int64_t from = handle->position;
  // Compared by subtraction so that the sum cannot overflow: 100 bytes may start at 2147483548 at
  // the latest. Refusing before the base call leaves its bookkeeping untouched.
  if (from < 0 || count < 0 || from > kMaxSize - count) return -1;
  const std::int64_t old_size = Size;
  const std::int32_t result = TBaseFile::Write(handle_id, buffer, count);
  if (result < 0) return result;
  if (count == 0) {
    GrowBlocks(from);  // truncating keeps the blocks; to 0 frees them
    ZeroRange(old_size, from);
    return result;
  }
  // Blocks must exist before ZeroRange writes into them. With an old size of 1000, writing 10
  // bytes at 70000 grows to two blocks and zeroes 1000 to 69999; a write starting at or below the
  // old size zeroes nothing.
  if (old_size < from + count) GrowBlocks(from + count);
  ZeroRange(old_size, from);
  const auto* in = static_cast<const unsigned char*>(buffer);
  for (std::int64_t done = 0; done < count;) {
    const std::int64_t at = from + done;
    const std::int64_t in_block = at % kBlockSize;
    const std::int64_t step = std::min<std::int64_t>(kBlockSize - in_block, count - done);
    std::memcpy(blocks_[static_cast<std::size_t>(at / kBlockSize)].get() + in_block, in + done,
                static_cast<std::size_t>(step));
    done += step;
  }
  return result;
}

std::int64_t TMemoryFile::AllocatedSize() {
  std::lock_guard guard(io_lock_);
  return allocated_size_;
}

void TMemoryFile::GrowBlocks(std::int64_t size) {
  if (size <= 0) {
    blocks_.clear();
    allocated_size_ = 0;
    return;
  }
  // Rounds up to whole blocks: 65536 stays one block, 65537 becomes two. A size already covered
  // adds nothing and frees nothing.
  const std::int64_t rounded = (size + kBlockSize - 1) / kBlockSize * kBlockSize;
  while (allocated_size_ < rounded) {
    // Left as they come: every byte below the size was written or zeroed by ZeroRange.
    blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(kBlockSize));
    allocated_size_ += kBlockSize;
  }
}

void TMemoryFile::ZeroRange(std::int64_t from, std::int64_t to) {
  // An empty or backward range does nothing, which is what a truncation to a smaller size passes.
  for (std::int64_t at = from; at < to;) {
    const std::int64_t in_block = at % kBlockSize;
    const std::int64_t step = std::min(kBlockSize - in_block, to - at);
    std::memset(blocks_[static_cast<std::size_t>(at / kBlockSize)].get() + in_block, 0,
                static_cast<std::size_t>(step));
    at += step;
  }
}

}  // namespace dbe
