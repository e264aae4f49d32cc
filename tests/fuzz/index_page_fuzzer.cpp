// libFuzzer entry: the index file's readers.
#include <cstddef>
#include <cstdint>

#include "index_page_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!dbe::testing::FuzzIndexPageOnce(data, size)) __builtin_trap();
  return 0;
}
