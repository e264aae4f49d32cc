// libFuzzer entry: the grid view's filter text, as a layout file brings it.
#include <cstddef>
#include <cstdint>

#include "grid_filter_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!classlib::testing::FuzzGridFilterOnce(data, size)) __builtin_trap();
  return 0;
}
