// libFuzzer entry: the readers of older table files.
#include <cstddef>
#include <cstdint>

#include "old_table_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!dbe::testing::FuzzOldTableOnce(data, size)) __builtin_trap();
  return 0;
}
