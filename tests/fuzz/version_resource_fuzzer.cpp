// libFuzzer entry: the program-file version reader.
#include <cstddef>
#include <cstdint>

#include "version_resource_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!util::testing::FuzzVersionResourceOnce(data, size)) __builtin_trap();
  return 0;
}
