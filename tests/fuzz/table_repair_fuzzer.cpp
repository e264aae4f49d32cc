// libFuzzer entry: verify and repair of a whole small table whose files carry byte patches.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "table_repair_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static dbe::testing::TTableRepairFuzzer fuzzer;
  const dbe::testing::TTableRepairFuzzResult result = fuzzer.RunOnce(data, size);
  if (!result.Sound) {
    std::fprintf(stderr, "table repair: %s\n", result.Problem.c_str());
    __builtin_trap();
  }
  return 0;
}
