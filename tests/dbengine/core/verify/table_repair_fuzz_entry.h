// One fuzz step over verify and repair of a whole small table: byte patches applied to the
// data, index and BLOB files of a sound table with BLOB chains, a deleted row and a secondary
// index; then verify, repair, an ordinary open and a second verify (skipped when the repair says
// it cannot fix a fault). Shared by the libFuzzer entry point and the deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dbe::testing {

struct TTableRepairFuzzResult {
  bool Sound = true;      // false when an invariant broke; Problem says which
  std::string Problem;
  bool Repaired = false;  // the repair ran to its end
};

// Input: patches, each 1 byte file (0 data, 1 index, 2 BLOB; taken modulo 3), 3 bytes offset
// (little-endian, modulo the file's size), 1 byte length n (modulo 9), n bytes written there.
TTableRepairFuzzResult FuzzTableRepairOnce(const std::uint8_t* data, std::size_t size);

}  // namespace dbe::testing
