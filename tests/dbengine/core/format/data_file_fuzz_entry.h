// One fuzz step over the data file's header and definition readers and checks, shared by the
// libFuzzer entry point and the deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dbe::testing {

struct TDataFileFuzzResult {
  bool Sound = true;         // false when an invariant broke
  bool ReachedChecks = false;  // the header passed the open check and the definitions were read
};

// Input: a 32-bit little-endian file size the checks are told, one byte whose low bit chooses
// verify-only, then the file's first bytes (header and definitions).
TDataFileFuzzResult FuzzDataFileHeaderOnce(const std::uint8_t* data, std::size_t size);

}  // namespace dbe::testing
