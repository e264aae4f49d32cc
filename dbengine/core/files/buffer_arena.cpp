#include "dbengine/core/files/buffer_arena.h"

#include <algorithm>
#include <cstring>

namespace dbe {
namespace {

// A chunk is about this many bytes, and never fewer than kArenaMinPieces pieces.
constexpr std::size_t kArenaChunkBytes = 256 * 1024;
constexpr std::size_t kArenaMinPieces = 8;
// Chunks after this many bytes are huge-page blocks: a small cache stays in small chunks. Not
// sooner: a huge page's fault may wait for the kernel to compact memory, which a busy machine's
// short-lived program pays for at moments it cannot afford.
constexpr std::size_t kArenaLargeAfterBytes = 2 * 1024 * 1024;
// Pieces kept at an alignment fit for any buffer's header fields.
constexpr std::size_t kArenaAlign = alignof(std::max_align_t);

}  // namespace

std::uint8_t* TBufferArena::Take(std::size_t size) {
  bool zero = false;
  std::uint8_t* bytes = Cut(size, zero);
  if (bytes != nullptr && !zero) std::memset(bytes, 0, piece_);
  return bytes;
}

std::uint8_t* TBufferArena::TakeUnzeroed(std::size_t size) {
  bool zero = false;
  return Cut(size, zero);
}

std::uint8_t* TBufferArena::Cut(std::size_t size, bool& zero) {
  zero = false;
  if (size == 0) return nullptr;
  const std::size_t rounded = (size + kArenaAlign - 1) / kArenaAlign * kArenaAlign;
  if (piece_ == 0) {
    piece_ = rounded;
  } else if (rounded != piece_) {
    return nullptr;
  }
  std::uint8_t* bytes = nullptr;
  if (free_head_ != nullptr) {
    bytes = free_head_;
    std::memcpy(&free_head_, bytes, sizeof free_head_);
  } else {
    if (chunk_ == nullptr || used_ == per_chunk_) NewChunk();
    bytes = chunk_ + used_ * piece_;
    ++used_;
    zero = fresh_zero_;
  }
  ++out_;
  return bytes;
}

void TBufferArena::NewChunk() {
  used_ = 0;
  const bool large = cut_bytes_ >= kArenaLargeAfterBytes &&
                     piece_ <= os::LargeBlock::kHugePageBytes / kArenaMinPieces;
  if (large) {
    per_chunk_ = os::LargeBlock::kHugePageBytes / piece_;
    large_chunks_.emplace_back(os::LargeBlock::kHugePageBytes);
    chunk_ = large_chunks_.back().Data();
    fresh_zero_ = true;
  } else {
    per_chunk_ = std::max(kArenaMinPieces, kArenaChunkBytes / piece_);
    // Left unwritten: a chunk's pages are touched only as its pieces are handed out.
    chunks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(piece_ * per_chunk_));
    chunk_ = chunks_.back().get();
    fresh_zero_ = false;
  }
  cut_bytes_ += piece_ * per_chunk_;
}

void TBufferArena::Give(std::uint8_t* bytes) {
  if (bytes == nullptr) return;
  // A piece holds at least one link: pieces are whole multiples of the alignment.
  static_assert(kArenaAlign >= sizeof free_head_);
  std::memcpy(bytes, &free_head_, sizeof free_head_);
  free_head_ = bytes;
  --out_;
}

bool TBufferArena::Release() {
  if (out_ != 0) return false;
  chunks_.clear();
  large_chunks_.clear();
  free_head_ = nullptr;
  chunk_ = nullptr;
  fresh_zero_ = false;
  piece_ = per_chunk_ = used_ = cut_bytes_ = 0;
  return true;
}

}  // namespace dbe
