// libFuzzer entry: verify and repair of a whole small table whose files carry byte patches.
#include <cstddef>
#include <cstdint>

#include "table_repair_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!dbe::testing::FuzzTableRepairOnce(data, size).Sound) __builtin_trap();
  return 0;
}
