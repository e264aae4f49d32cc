// One fuzz step over the BLOB chain reader and writer: a BLOB file of arbitrary blocks behind a
// sound header, a chain read from a chosen first block with a chosen tag, then a value written
// over it. Shared by the libFuzzer entry point and the deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dbe::testing {

struct TBlobChainFuzzResult {
  bool Sound = true;      // false when an invariant broke
  bool ReadWhole = false;  // the chain was read to its end
};

// Owns an engine, a table and its BLOB file in a temporary folder for many steps.
class TBlobChainFuzzer {
 public:
  TBlobChainFuzzer();
  ~TBlobChainFuzzer();

  // Input: block-size selector, first block, revision tag (4 bytes, little-endian), length of
  // the value then written (2 bytes), then the blocks (at most 16; a partial one is dropped).
  TBlobChainFuzzResult RunOnce(const std::uint8_t* data, std::size_t size);

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace dbe::testing
