#include "dbengine/core/files/buffer_arena.h"

#include <algorithm>
#include <cstring>

namespace dbe {
namespace {

// A chunk is about this many bytes, and never fewer than kArenaMinPieces pieces.
constexpr std::size_t kArenaChunkBytes = 256 * 1024;
constexpr std::size_t kArenaMinPieces = 8;
// Pieces kept at an alignment fit for any buffer's header fields.
constexpr std::size_t kArenaAlign = alignof(std::max_align_t);

}  // namespace

std::uint8_t* TBufferArena::Take(std::size_t size) {
  if (size == 0) return nullptr;
  const std::size_t rounded = (size + kArenaAlign - 1) / kArenaAlign * kArenaAlign;
  if (piece_ == 0) {
    piece_ = rounded;
    per_chunk_ = std::max(kArenaMinPieces, kArenaChunkBytes / piece_);
  } else if (rounded != piece_) {
    return nullptr;
  }
  std::uint8_t* bytes = nullptr;
  if (!free_.empty()) {
    bytes = free_.back();
    free_.pop_back();
  } else {
    if (chunks_.empty() || used_ == per_chunk_) {
      // Left unwritten: a chunk's pages are touched only as its pieces are handed out.
      chunks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(piece_ * per_chunk_));
      used_ = 0;
    }
    bytes = chunks_.back().get() + used_ * piece_;
    ++used_;
  }
  std::memset(bytes, 0, piece_);
  ++out_;
  return bytes;
}

void TBufferArena::Give(std::uint8_t* bytes) {
  if (bytes == nullptr) return;
  free_.push_back(bytes);
  --out_;
}

bool TBufferArena::Release() {
  if (out_ != 0) return false;
  chunks_.clear();
  free_.clear();
  free_.shrink_to_fit();
  piece_ = per_chunk_ = used_ = 0;
  return true;
}

}  // namespace dbe
