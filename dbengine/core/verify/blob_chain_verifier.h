// Checks, and in repair mode mends, the chain of BLOB blocks that holds one BLOB value: the
// first block's revision tag against the record's, each block's used bytes, the links (in
// range, no loops) and the total size against the bytes found. Findings go to the log and make
// the result false; only the BLOB file's own read errors are raised.
// Used by one verify or repair run at a time; the blocks it mends are left modified in the
// file's cache for the run's flush.
#pragma once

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
  bool Seen(std::int32_t block) const;
  void MarkSeen(std::int32_t block);
  void Report(const char* finding, const TBlobChainOwner& owner, bool verify_only) const;

  TBlobFile& file_;
  TLog log_;
  std::vector<std::int32_t> seen_;  // sorted; chains are usually ascending, so inserts append
};

}  // namespace dbe
