// One fuzz step over verify and repair of a whole small table: byte patches applied to the
// data, index and BLOB files of a sound table with BLOB chains, a deleted row and a secondary
// index; then verify, repair, an ordinary open and a second verify (skipped when the repair says
// it cannot fix a fault). Shared by the libFuzzer entry point and the deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace dbe::testing {

struct TTableRepairFuzzResult {
  bool Sound = true;      // false when an invariant broke; Problem says which
  std::string Problem;
  bool Repaired = false;  // the repair ran to its end
};

// Owns an engine and the sound table in a temporary folder for many steps; one at a time, as
// the engine instance is.
class TTableRepairFuzzer {
 public:
  TTableRepairFuzzer();
  ~TTableRepairFuzzer();

  // Input: patches, each 1 byte file (0 data, 1 index, 2 BLOB; taken modulo 3), 3 bytes offset
  // (little-endian, modulo the file's size), 1 byte length n (modulo 9), n bytes written there.
  TTableRepairFuzzResult RunOnce(const std::uint8_t* data, std::size_t size);

 private:
  class TFuzzTable;
  std::unique_ptr<TFuzzTable> table_;
};

}  // namespace dbe::testing
