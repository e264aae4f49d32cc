// libFuzzer entry: taking a command template apart into arguments.
#include <cstddef>
#include <cstdint>

#include "windows_arguments_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!util::testing::FuzzWindowsArgumentsOnce(data, size)) __builtin_trap();
  return 0;
}
