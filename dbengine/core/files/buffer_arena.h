// The bytes of one file's buffers, cut from large chunks: filling a cache costs one allocation
// per chunk instead of one per buffer, and a freed buffer's bytes serve the next buffer. Pieces
// given back wait in a list threaded through their own first bytes, so that giving back a whole
// cache (a table closing after a long transaction) allocates and touches nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/os/large_block.h"

namespace dbe {

class TBufferArena {
 public:
  // size zero-filled bytes, or nullptr when the arena holds pieces of another size (the first
  // size asked for fixes it until Release).
  std::uint8_t* Take(std::size_t size);
  // As Take, but the bytes are whatever they hold: for a caller that writes them first.
  std::uint8_t* TakeUnzeroed(std::size_t size);
  // Bytes from Take of the same size come back for reuse.
  void Give(std::uint8_t* bytes);
  // Frees the chunks when no piece is out; true when it did.
  bool Release();
  std::size_t PiecesOut() const { return out_; }

 private:
  void NewChunk();
  // A piece, and whether its bytes are known to be zero.
  std::uint8_t* Cut(std::size_t size, bool& zero);

  std::size_t piece_ = 0;       // bytes per piece; 0 until the first Take
  std::size_t per_chunk_ = 0;   // pieces per chunk
  std::size_t used_ = 0;        // pieces cut from the last chunk
  std::size_t out_ = 0;         // pieces handed out and not given back
  std::size_t cut_bytes_ = 0;   // bytes of every chunk so far
  bool fresh_zero_ = false;     // the last chunk is a large block, zero until cut
  std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
  std::vector<os::LargeBlock> large_chunks_;
  std::uint8_t* chunk_ = nullptr;  // the chunk pieces are cut from
  // The piece given back last, whose first bytes hold the one given back before it (nullptr
  // ends the list): the next take gets it.
  std::uint8_t* free_head_ = nullptr;
};

}  // namespace dbe
