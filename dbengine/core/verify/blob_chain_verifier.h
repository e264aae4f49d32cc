// Checks, and in repair mode mends, the chain of BLOB blocks that holds one BLOB value: the
// first block's revision tag against the record's, each block's used bytes, the links (in
// range, no loops) and the total size against the bytes found. Findings go to the log and make
// the result false; only the BLOB file's own read errors are raised.
// A repaired value keeps only the blocks that read whole: a block whose header is damaged, and a
// block whose end runs into a damaged block start, are left out, so the value never comes back
// with bytes that were not in it.
// Used by one verify or repair run at a time; the blocks it mends are left modified in the
// file's cache for the run's flush.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dbe {

class TBlobFile;

struct TBlobChainOwner {
  std::int32_t RecordID = 0;
  std::int32_t RecordNumber = 0;  // physical slot, for the messages
  std::int32_t RevisionTag = 0;   // as the record's field holds it
};

class TBlobChainVerifier {
 public:
  using TLog = std::function<void(const std::string& line)>;

  TBlobChainVerifier(TBlobFile& file, TLog log) : file_(file), log_(std::move(log)) {}

  // first_block: in/out, repair may set it to 0 (the field loses its value). adopt_tags: a
  // first block with another tag takes the record's instead of being refused.
  bool Verify(bool verify_only, std::int32_t& first_block, bool adopt_tags,
              const TBlobChainOwner& owner);

  // Puts every block of a sound chain on the free list. Stops at the first link that leaves the
  // file or comes back to a block already freed.
  void FreeChain(std::int32_t first_block);

 private:
  struct TWalkedBlock {
    std::int32_t Number = 0;
    std::int32_t Used = 0;
    std::int32_t Previous = 0;  // as found
  };
  // One walk of a chain from its first block, before anything is mended.
  struct TWalk {
    std::vector<TWalkedBlock> Blocks;  // in chain order
    std::size_t ValueBlocks = 0;       // the leading blocks that hold the value's bytes
    std::int64_t Counted = 0;          // their used bytes
    // A finding ended the chain: it keeps its first ChainBlocks blocks.
    bool Cut = false;
    std::size_t ChainBlocks = 0;
    bool Sound = true;
    // The block the chain's block at the position must link back to: 0 for the first.
    std::int32_t LinkBack(std::size_t position) const {
      return position == 0 ? 0 : Blocks[position - 1].Number;
    }
  };

  TWalk Walk(std::int32_t first_block, std::int64_t total, const TBlobChainOwner& owner,
             bool verify_only);
  // The leading value blocks whose ends do not run into a damaged block start.
  std::size_t WholeValueBlocks(const TWalk& walk);
  // Whether the block's previous-block link is one no chain can hold: damage that began before
  // the block, in the data of the block ahead of it in the file.
  bool StartDamaged(std::int32_t block);
  // Links the chain's first chain_blocks blocks back to front, ends the chain after them when
  // end_here, and gives the first block the value's length.
  void MendChain(const TWalk& walk, std::size_t chain_blocks, bool end_here,
                 std::int64_t whole_bytes);

  bool Seen(std::int32_t block) const;
  void MarkSeen(std::int32_t block);
  void Report(const char* finding, const TBlobChainOwner& owner, bool verify_only) const;

  TBlobFile& file_;
  TLog log_;
  std::vector<std::int32_t> seen_;  // sorted; chains are usually ascending, so inserts append
  // Sorted: blocks whose damaged previous-block link this run has mended, so that a chain
  // verified later still knows where damage began.
  std::vector<std::int32_t> damaged_starts_;
};

}  // namespace dbe
